// The messages between programs and the device's screen: what travels whole,
// what is refused, and a descriptor handed over with a message.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "display/screen_protocol.h"

namespace ppc::display {
namespace {

using Kind = ScreenMessage::Kind;

// A message with something in each part and values that a careless encoding would damage: a
// negative number, one at bit 30, a window handle wider than 32 bits, a rectangle starting left of
// the screen, text outside ASCII. The lists hold two entries each, and the offsets in the decoding
// test count on the two rectangles.
ScreenMessage Sample() {
    ScreenMessage message{Kind::RouteInput};
    message.number[0] = -7;
    message.number[3] = 1 << 30;
    message.window = 0x123456789ABCull;
    message.input.kind = InputEvent::Kind::KeyDown;
    message.input.x = 239;
    message.input.y = 319;
    message.input.virtualKey = 0x51;
    message.input.control = true;
    message.input.textFollows = true;
    message.input.character = u'\u00EB';
    message.rectangles = {{0, 0, 240, 26}, {-5, 10, 300, 400}};
    message.parts = {{0xFEDCBA9876ull, 0x42ull, LayerPart::Place::Topmost, {1, 2, 3, 4}},
                     {0, 0, LayerPart::Place::Bars, {0, 294, 240, 320}}};
    message.text = "Zo\xC3\xAB";
    return message;
}

// Compares field by field, so a failure names the field that was lost. A field added to the
// message needs a line here, or its loss goes unnoticed.
void ExpectSame(const ScreenMessage& got, const ScreenMessage& sent) {
    EXPECT_EQ(got.kind, sent.kind);
    for (int index = 0; index < 4; ++index) EXPECT_EQ(got.number[index], sent.number[index]);
    EXPECT_EQ(got.window, sent.window);
    EXPECT_EQ(got.input.kind, sent.input.kind);
    EXPECT_EQ(got.input.x, sent.input.x);
    EXPECT_EQ(got.input.y, sent.input.y);
    EXPECT_EQ(got.input.virtualKey, sent.input.virtualKey);
    EXPECT_EQ(got.input.control, sent.input.control);
    EXPECT_EQ(got.input.shift, sent.input.shift);
    EXPECT_EQ(got.input.textFollows, sent.input.textFollows);
    EXPECT_EQ(got.input.character, sent.input.character);
    EXPECT_EQ(got.rectangles, sent.rectangles);
    EXPECT_EQ(got.parts, sent.parts);
    EXPECT_EQ(got.text, sent.text);
}

TEST(ScreenProtocol, AMessageTravelsWholeAndOnlyAWholeMessageOfAKnownKindDecodes) {
    const ScreenMessage sent = Sample();
    const std::vector<uint8_t> bytes = EncodeScreenMessage(sent);
    const std::optional<ScreenMessage> received = DecodeScreenMessage(bytes);
    ASSERT_TRUE(received);
    ExpectSame(*received, sent);

    // Each copy differs from the valid bytes in one place, so a refusal can only come from that
    // change.
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 1), longer = bytes, unknownKind = bytes,
        notice = bytes, tooManyRectangles = bytes, unknownPlace = bytes;
    longer.push_back(0);
    // The kind comes first, low byte first, in the four bytes that the offsets below skip.
    unknownKind[0] = 14;
    // The screen's own notices (the foreground moved, ...) never arrive as input.
    notice[4 * 4 + 4 + 8] = uint8_t(InputEvent::Kind::Foreground);
    // 4 for the kind, 16 for the numbers, 8 for the window and 16 + 1 + 2 for the input put the
    // rectangles' count at byte 47. Only its low byte is replaced, so the limit plus one must fit
    // in a byte.
    tooManyRectangles[4 + 4 * 4 + 8 + 4 * 4 + 1 + 2] = uint8_t(MaximumRectangles + 1);
    // The first part's place, after the rectangles, the parts' count, its window and owner.
    unknownPlace[4 + 4 * 4 + 8 + 4 * 4 + 1 + 2 + 4 + 2 * 16 + 4 + 8 + 8] = 3;
    // The offsets from the message's start follow the encoding; a change of field order or width
    // has to be repeated in them, or a case damages some other field than it names.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case refused[] = {{"empty", {}},
                            {"one byte short", shortened},
                            {"one byte long", longer},
                            {"an unknown kind", unknownKind},
                            {"a notice of the screen as input", notice},
                            {"more rectangles than a message holds", tooManyRectangles},
                            {"a part of an unknown place", unknownPlace}};
    for (const Case& test : refused) EXPECT_FALSE(DecodeScreenMessage(test.bytes)) << test.what;
}

TEST(ScreenProtocol, ADescriptorComesAlongWithItsMessage) {
    int pair[2];
    // SOCK_SEQPACKET keeps each send as one message, so the two sent below arrive as two, in
    // order.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_TRUE(SendScreenMessage(pair[0], Sample(), pipeEnds[1]));
    // Sent without a descriptor, to show that the first message's is not reported again.
    ASSERT_TRUE(SendScreenMessage(pair[0], ScreenMessage{Kind::Idle}));
    int passed = -1;
    bool closed = false;
    std::optional<ScreenMessage> first = ReceiveScreenMessage(pair[1], &passed, closed);
    ASSERT_TRUE(first);
    ExpectSame(*first, Sample());
    ASSERT_GE(passed, 0) << "the descriptor came along";
    // It is the same pipe: what is written to it comes out of the other end.
    ASSERT_EQ(::write(passed, "x", 1), 1);
    char byte = 0;
    ASSERT_EQ(::read(pipeEnds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    ::close(passed);
    // passed still holds the number just closed, so the -1 below proves that receiving resets it
    // when nothing comes along.
    std::optional<ScreenMessage> second = ReceiveScreenMessage(pair[1], &passed, closed);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, Kind::Idle);
    EXPECT_EQ(passed, -1);
    ::close(pair[0]);
    // Both messages have been read and the sender is closed, so there is no message, and closed
    // tells this end of the connection from a message that was refused.
    EXPECT_FALSE(ReceiveScreenMessage(pair[1], &passed, closed));
    EXPECT_TRUE(closed) << "the other end closed";
    // Passing a descriptor gives the receiver its own copy, so the original write end is still
    // open here and is closed separately from the copy.
    for (int end : {pair[1], pipeEnds[0], pipeEnds[1]}) ::close(end);
}

}  // namespace
}  // namespace ppc::display
