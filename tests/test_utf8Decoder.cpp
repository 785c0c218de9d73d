#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "utf8Decoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A heap copy of exactly the given bytes, so that a read past them is caught by the sanitizer.
std::unique_ptr<unsigned char[]> exactCopy(const Bytes& in) {
    std::unique_ptr<unsigned char[]> p(new unsigned char[in.empty() ? 1 : in.size()]);
    if (!in.empty()) std::memcpy(p.get(), in.data(), in.size());
    return p;
}

struct Encoded {
    int rc;
    int len;
    Bytes bytes;  // len bytes and the terminator after them; one byte on failure
};

Encoded encode(const Bytes& in, int szinstr) {
    auto buf = exactCopy(in);
    unsigned char* out = nullptr;
    int len = -7;
    const int rc = encode_UTF8(buf.get(), szinstr, &out, &len);
    Encoded e{rc, len, {}};
    // On failure the buffer is a single zero byte although *outlen is 1.
    if (out != nullptr) e.bytes.assign(out, out + (rc == 0 ? len + 1 : 1));
    std::free(out);
    return e;
}

Encoded encode(const Bytes& in) {
    return encode(in, static_cast<int>(in.size()));
}

// Decodes into a buffer of szoutstr bytes followed by guard bytes; checks the guard.
struct Decoded {
    int rc;
    Bytes buffer;  // all szoutstr bytes
};

Decoded decode(const Bytes& in, int szoutstr) {
    auto buf = exactCopy(in);
    std::vector<char> out(static_cast<size_t>(szoutstr) + 8, 'x');
    const int rc = decode_UTF8(buf.get(), static_cast<int>(in.size()), out.data(), szoutstr);
    for (size_t i = static_cast<size_t>(szoutstr); i < out.size(); ++i) {
        EXPECT_EQ(out[i], 'x') << "write past szoutstr at " << i;
    }
    return {rc, Bytes(out.begin(), out.begin() + szoutstr)};
}

// The text decode_UTF8 produced, up to the returned count.
Bytes decodeText(const Bytes& in) {
    Decoded d = decode(in, 64);
    EXPECT_GE(d.rc, 0);
    EXPECT_EQ(d.buffer[static_cast<size_t>(d.rc)], 0) << "no terminator";
    return Bytes(d.buffer.begin(), d.buffer.begin() + (d.rc > 0 ? d.rc : 0));
}

TEST(EncodeUtf8, CountsCopiedTerminatorAndEndsInTwoZeros) {
    Encoded e = encode({'A', 0xB0, 0xA1, 0x00});
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.len, 5);
    EXPECT_EQ(e.bytes, (Bytes{0x41, 0xEA, 0xB0, 0x80, 0x00, 0x00}));
}

TEST(EncodeUtf8, ConvertsCodesOfBothBands) {
    struct Case {
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {{0xA2, 0xE6}, {0xE2, 0x82, 0xAC}},  // euro sign, table entry 0
        {{0xA2, 0xE7}, {0xC2, 0xAE}},        // registered sign, table entry 0
        {{0xA2, 0xE8}, {0xC0, 0xA0}},        // unassigned in the main band
        {{0xB0, 0x20}, {0xC0, 0xA0}},        // trail byte below 0x41 inside the main band
        {{0xA8, 0xA1}, {0xC3, 0x86}},        // U+00C6
        {{0xA9, 0xA2}, {0xC4, 0x91}},        // U+0111
        {{0xAC, 0xA1}, {0xD0, 0x90}},        // U+0410
        {{0xA5, 0xC1}, {0xCE, 0x91}},        // U+0391
        {{0xA1, 0xA4}, {0xC2, 0xB7}},        // U+00B7
        {{0x81, 0x41}, {0xEA, 0xB0, 0x82}},  // first extension syllable, U+AC02
        {{0xC8, 0xFE}, {0xED, 0x9E, 0x9D}},  // last main-band code, U+D79D
        {{0xCA, 0xA1}, {0xE4, 0xBC, 0xBD}},  // first Hanja, U+4F3D
        {{0xFD, 0xFE}, {0xE8, 0xA9, 0xB0}},  // last Hanja, U+8A70
        {{0xCB, 0x41}, {0xE0, 0x80, 0x80}},  // unassigned in the Hanja band
        {{'a', 0xA4, 0xA1, 'b'}, {'a', 0xE3, 0x84, 0xB1, 'b'}},
    };
    for (const Case& c : cases) {
        Encoded e = encode(c.in);
        Bytes want = c.out;
        want.push_back(0);
        EXPECT_EQ(e.rc, 0);
        EXPECT_EQ(e.len, static_cast<int>(c.out.size()));
        EXPECT_EQ(e.bytes, want) << "input " << std::hex << int(c.in[0]) << ' ' << int(c.in[1]);
    }
}

TEST(EncodeUtf8, CodeOutsideBothBandsFailsWithEmptyResult) {
    const Bytes cases[] = {
        {0x80, 0x41}, {0x81, 0x40}, {0xC9, 0xA1},
        {0xC8, 0xFF}, {0xCA, 0xA0}, {0xFD, 0xFF},
        {0xFE, 0xA1}, {0xFF, 0xFF}, {'A', 'B', 0xC9, 0xA1, 'C'},
    };
    for (const Bytes& in : cases) {
        Encoded e = encode(in);
        EXPECT_EQ(e.rc, -1);
        EXPECT_EQ(e.len, 1);
        EXPECT_EQ(e.bytes, Bytes{0x00});
    }
}

// A lead byte in the last counted position pairs with 0 and nothing past szinstr is read.
TEST(EncodeUtf8, LeadByteInLastCountedPosition) {
    Encoded main = encode({'A', 0xB0});
    EXPECT_EQ(main.rc, 0);
    EXPECT_EQ(main.bytes, (Bytes{'A', 0xC0, 0xA0, 0x00}));

    Encoded hanja = encode({0xCB});  // three output bytes from one input byte
    EXPECT_EQ(hanja.rc, 0);
    EXPECT_EQ(hanja.len, 3);
    EXPECT_EQ(hanja.bytes, (Bytes{0xE0, 0x80, 0x80, 0x00}));

    Encoded mixed = encode({'A', 0xCB});
    EXPECT_EQ(mixed.bytes, (Bytes{'A', 0xE0, 0x80, 0x80, 0x00}));

    EXPECT_EQ(encode({0xC9}).rc, -1);
    EXPECT_EQ(encode({0x81}).rc, -1);
    // szinstr cuts a character in two.
    Encoded cut = encode({0xB0, 0xA1, 'x'}, 1);
    EXPECT_EQ(cut.bytes, (Bytes{0xC0, 0xA0, 0x00}));
}

TEST(EncodeUtf8, StopsAtZeroByteOrCount) {
    Encoded zero = encode({'A', 0x00, 'B'});
    EXPECT_EQ(zero.len, 2);
    EXPECT_EQ(zero.bytes, (Bytes{'A', 0x00, 0x00}));

    Encoded counted = encode({'A', 'B', 'C'}, 2);
    EXPECT_EQ(counted.len, 2);
    EXPECT_EQ(counted.bytes, (Bytes{'A', 'B', 0x00}));
}

TEST(EncodeUtf8, EmptyAndNullArguments) {
    for (int size : {0, -1}) {
        Encoded e = encode({'A'}, size);
        EXPECT_EQ(e.rc, 0);
        EXPECT_EQ(e.len, 0);
        EXPECT_EQ(e.bytes, Bytes{0x00});
    }
    unsigned char* out = nullptr;
    int len = -7;
    EXPECT_EQ(encode_UTF8(nullptr, 5, &out, &len), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(len, 0);
    std::free(out);

    const unsigned char in[] = {'A', 0};
    EXPECT_EQ(encode_UTF8(in, 2, nullptr, &len), -1);
    out = nullptr;
    EXPECT_EQ(encode_UTF8(in, 2, &out, nullptr), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(EncodeUtf8, LongInput) {
    Bytes in;
    for (int i = 0; i < 100000; ++i) in.insert(in.end(), {0xB0, 0xA1, 'a'});
    Encoded e = encode(in);
    EXPECT_EQ(e.rc, 0);
    ASSERT_EQ(e.len, 400000);
    EXPECT_EQ(e.bytes[399996], 0xEA);
    EXPECT_EQ(e.bytes[399999], 'a');
}

TEST(DecodeUtf8, ConvertsAndReplacesWithSpaces) {
    struct Case {
        Bytes in;
        std::string out;
    };
    const Case cases[] = {
        {{0xEA, 0xB0, 0x80}, "\xB0\xA1"},  // U+AC00
        {{0xEA, 0xB0, 0x82}, "\x81\x41"},  // U+AC02, extension syllable
        {{0xE2, 0x82, 0xAC}, "\xA2\xE6"},  // euro sign
        {{0xC2, 0xAE}, "\xA2\xE7"},        // registered sign
        {{0xC2, 0xB7}, "\xA1\xA4"},        // U+00B7
        {{0xCE, 0x91}, "\xA5\xC1"},        // U+0391
        {{0xE4, 0xBC, 0xBD}, "\xCA\xA1"},  // U+4F3D
        {{0xEF, 0xA4, 0x80}, "\xCB\xD0"},  // U+F900, compatibility ideograph
        {{0xEF, 0xBF, 0xA6}, "\xA3\xDC"},  // U+FFE6
        {{'a', 0xE3, 0x84, 0xB1, '!'}, "a\xA4\xA1!"},
        {{0xE3, 0x81, 0x81}, " "},    // Hiragana
        {{0xE3, 0x82, 0xA2}, " "},    // Katakana
        {{0xD0, 0x90}, "  "},         // Cyrillic
        {{0xC0, 0xA0}, "  "},         // overlong space
        {{0xC3, 0xBF}, "  "},         // U+00FF, outside the first range
        {{0xC4, 0x80}, "  "},         // U+0100, outside both ranges
        {{0xCF, 0xBF}, "  "},         // U+03FF
        {{0xC3, 0x06}, "\xA8\xA1"},   // second byte not checked: U+00C6
        {{0xC3, 0x41}, " A"},         // U+00C1 unmapped, 'A' stays
        {{0xE0, 0x80, 0xA0}, " "},    // overlong three-byte form
        {{0xE0, 0x82, 0xB0}, " "},    // overlong three-byte form of the mapped U+00B0
        {{0xED, 0xA0, 0x80}, " "},    // surrogate
        {{0xEF, 0xBF, 0xBF}, " "},    // U+FFFF, unmapped in its range
        {{0xE3, 0x41, 0x42}, " AB"},  // broken three-byte form
        {{0xE3, 0x81, 0x41}, "  A"},
        {{0xF0, 0x9F, 0x98, 0x80}, "    "},        // four-byte form
        {{0x80, 'a', 0xBF, 0xFE, 0xFF}, " a   "},  // stray bytes
        // Continuation bytes past inlen are absent.
        {{0xC3}, " "},
        {{0xC2, 0xB7, 0xC2}, "\xA1\xA4 "},
        {{0xEA, 0xB0}, "  "},
        {{0xEA}, " "},
    };
    for (const Case& c : cases) {
        const Bytes want(c.out.begin(), c.out.end());
        EXPECT_EQ(decodeText(c.in), want) << "input starting " << std::hex << int(c.in[0]);
    }
}

TEST(DecodeUtf8, ZeroByteIsCopiedCountedAndEndsTheWalk) {
    Decoded d = decode({'a', 0x00, 'b'}, 8);
    EXPECT_EQ(d.rc, 2);
    EXPECT_EQ(d.buffer, (Bytes{'a', 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(decode({0xEA, 0xB0, 0x80, 0x00}, 8).rc, 3);

    // The zero byte is never the second byte of a two-byte form (C5 00 would read as U+0140).
    Decoded lead = decode({0xC5, 0x00, 'b'}, 8);
    EXPECT_EQ(lead.rc, 2);
    EXPECT_EQ(lead.buffer, (Bytes{' ', 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodeUtf8, FailsWhenOutputReachesBufferSize) {
    Decoded fits = decode({'a', 'b', 'c'}, 4);
    EXPECT_EQ(fits.rc, 3);
    EXPECT_EQ(fits.buffer, (Bytes{'a', 'b', 'c', 0}));

    Decoded full = decode({'a', 'b', 'c'}, 3);
    EXPECT_EQ(full.rc, -1);
    EXPECT_EQ(full.buffer, (Bytes{'a', 'b', 'c'}));

    // A two-byte character that would need outstr[szoutstr] is not written.
    Decoded split = decode({'a', 0xEA, 0xB0, 0x80}, 2);
    EXPECT_EQ(split.rc, -1);
    EXPECT_EQ(split.buffer, (Bytes{'a', 0}));

    // One that fills the buffer exactly leaves no room for the terminator.
    Decoded exact = decode({'a', 0xEA, 0xB0, 0x80}, 3);
    EXPECT_EQ(exact.rc, -1);
    EXPECT_EQ(exact.buffer, (Bytes{'a', 0xB0, 0xA1}));

    // A zero byte copied into the last position.
    EXPECT_EQ(decode({'a', 'b', 0x00}, 3).rc, -1);
    EXPECT_EQ(decode({'a', 'b', 0x00}, 4).rc, 3);

    // Spaces count like any other output.
    EXPECT_EQ(decode({0xF0, 0x9F, 0x98, 0x80}, 4).rc, -1);
    EXPECT_EQ(decode({0xF0, 0x9F, 0x98, 0x80}, 5).rc, 4);
}

TEST(DecodeUtf8, ZeroFillsBufferAndHandlesEmptyAndNull) {
    Decoded d = decode({'a'}, 6);
    EXPECT_EQ(d.rc, 1);
    EXPECT_EQ(d.buffer, (Bytes{'a', 0, 0, 0, 0, 0}));

    Decoded empty = decode({}, 3);
    EXPECT_EQ(empty.rc, 0);
    EXPECT_EQ(empty.buffer, (Bytes{0, 0, 0}));

    char out[4] = {'x', 'x', 'x', 'x'};
    const unsigned char in[] = {'a', 0};
    EXPECT_EQ(decode_UTF8(nullptr, 5, out, 4), 0);
    EXPECT_EQ(out[0], 0);
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(decode_UTF8(in, -3, out, 4), 0);
    EXPECT_EQ(decode_UTF8(in, 2, nullptr, 4), -1);
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(decode_UTF8(in, 2, out, 0), -1);
    EXPECT_EQ(decode_UTF8(in, 2, out, -1), -1);
    EXPECT_EQ(out[0], 'x');
}

TEST(IsUtf8, ChecksStructureOnly) {
    struct Case {
        const char* str;
        int want;
    };
    const Case cases[] = {
        {"", 1},
        {"abc", 1},
        {"\xC3\xA9", 1},
        {"\xED\xA0\x80", 1},  // surrogate
        {"\xC0\x80", 1},      // overlong
        {"\xF0\x9F\x98\x80", 1},
        {"\xF8\x88\x80\x80\x80", 1},  // five bytes
        {"\xFC\x84\x80\x80\x80\x80", 1},
        {"\xC3", 0},
        {"a\xE3\x81", 0},
        {"\xC3\x41", 0},
        {"\x80", 0},
        {"\xFE", 0},
        {"\xFF", 0},
        {"\xF0\x9F\x98", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_UTF8(reinterpret_cast<const unsigned char*>(c.str)), c.want) << c.str;
    }
    EXPECT_EQ(is_UTF8(nullptr), 0);
}

TEST(Utf8ToKsc5601, ConvertsNothing) {
    char text[] = "abc";
    EXPECT_EQ(UTF8toKSC5601(text), nullptr);
    EXPECT_STREQ(text, "abc");
}

}  // namespace

// Arbitrary bytes of any length and any buffer size: the converters stay inside their
// buffers (the sanitizer build catches a stray read), and their results keep their rules.
TEST(CodecBounds, ArbitraryBytesStayInBounds) {
    std::srand(2024);
    const unsigned char interesting[] = {0x00, 0x20, 0x41, 0x7F, 0x80, 0x81, 0x90, 0xA1, 0xA2,
                                         0xA4, 0xAA, 0xB0, 0xBF, 0xC0, 0xC2, 0xC8, 0xC9, 0xCA,
                                         0xE0, 0xEA, 0xED, 0xEF, 0xF0, 0xFD, 0xFE, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        Bytes in(static_cast<size_t>(std::rand() % 24));
        for (unsigned char& b : in) {
            b = (std::rand() & 1) ? interesting[std::rand() % sizeof interesting]
                                  : static_cast<unsigned char>(std::rand());
        }
        const Encoded e = encode(in);
        if (e.rc == 0) {
            ASSERT_GE(e.len, 0);
            ASSERT_EQ(e.bytes.back(), 0);
        } else {
            ASSERT_EQ(e.rc, -1);
            ASSERT_EQ(e.len, 1);
        }
        const int size = std::rand() % 40;
        const Decoded d = decode(in, size);
        if (size == 0) {
            ASSERT_EQ(d.rc, -1);
        } else if (d.rc >= 0) {
            ASSERT_LT(d.rc, size);
            ASSERT_EQ(d.buffer[static_cast<size_t>(d.rc)], 0);
        } else {
            ASSERT_EQ(d.rc, -1);
        }
    }
}
