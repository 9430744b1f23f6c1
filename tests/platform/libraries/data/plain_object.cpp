// A host shared object that is no device library: it has no export table.
extern "C" int PlainFunction() { return 7; }
