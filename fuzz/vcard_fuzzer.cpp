// libFuzzer target: the pim tool's vCard reader and its mapping to a
// contact, on any bytes. A refusal (InputError) is a fine answer; a crash,
// a hang or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contact_of_vcard.h"
#include "nesting_mutator.h"
#include "vcard_reader.h"
#include "vcard_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ppc::pim::ImportNotes notes;
        for (const ppc::pim::VCard& card : ppc::pim::ReadVCards(bytes)) {
            // What is read must also write back out.
            ppc::pim::VCardOfContact(ppc::pim::ContactOfVCard(card, notes));
        }
    } catch (const ppc::pim::InputError&) {
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return ppc::fuzz::MutateNesting(data, size, maxSize, seed);
}
