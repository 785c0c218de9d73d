// Compares the converters code by code with the C library's iconv for CP949.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "Ksc5601Tables.h"
#include "TestBytes.h"
#include "TestIconv.h"
#include "utf8Decoder.h"

namespace {

// Reports the first few mismatches in full and counts all of them.
class Mismatches {
public:
    void add(const std::string& what) {
        if (++m_count <= 20) ADD_FAILURE() << what;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

struct EncodeResult {
    int rc;
    std::string out;
};

EncodeResult encode(const std::string& in) {
    std::unique_ptr<unsigned char[]> buf(new unsigned char[in.size()]);
    std::memcpy(buf.get(), in.data(), in.size());
    unsigned char* out = nullptr;
    int len = 0;
    EncodeResult r{encode_UTF8(buf.get(), static_cast<int>(in.size()), &out, &len), {}};
    if (out != nullptr && r.rc == 0) r.out.assign(reinterpret_cast<char*>(out), len);
    std::free(out);
    return r;
}

// decode_UTF8 on exactly the bytes of in; the text written, or "<-1>".
std::string decode(const std::string& in) {
    std::unique_ptr<unsigned char[]> buf(new unsigned char[in.size()]);
    std::memcpy(buf.get(), in.data(), in.size());
    char out[16];
    const int rc = decode_UTF8(buf.get(), static_cast<int>(in.size()), out, sizeof out);
    return rc < 0 ? std::string("<-1>") : std::string(out, rc);
}

bool inMainBand(unsigned code) {
    return code >= 0x8141 && code <= 0xC8FE;
}
bool inHanjaBand(unsigned code) {
    return code >= 0xCAA1 && code <= 0xFDFE;
}
bool isKana(unsigned u) {
    return (u >= 0x3041 && u <= 0x3093) || (u >= 0x30A1 && u <= 0x30F6);
}

class CodecIconv : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_toUtf8.ok() || !m_fromUtf8.ok()) GTEST_SKIP() << "iconv lacks CP949";
    }
    Iconv m_toUtf8{"UTF-8", "CP949"};
    Iconv m_fromUtf8{"CP949", "UTF-8"};
};

// Every lead byte 0x80-0xFF with every trail byte. Where iconv maps the pair the bytes must
// agree; elsewhere an unassigned code gives C0 A0 in the main band, E0 80 80 in the Hanja band
// and failure outside both.
TEST_F(CodecIconv, EncodeAgreesForEveryTwoByteCode) {
    Mismatches bad;
    int mapped = 0;
    for (unsigned code = 0x8000; code <= 0xFFFF; ++code) {
        const std::string in{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        std::string want;
        int wantRc = 0;
        if (m_toUtf8.convert(in, &want)) {
            ++mapped;
        } else if (inMainBand(code)) {
            want = "\xC0\xA0";
        } else if (inHanjaBand(code)) {
            want = std::string("\xE0\x80\x80", 3);
        } else {
            wantRc = -1;
        }
        const EncodeResult got = encode(in);
        if (got.rc != wantRc || (wantRc == 0 && got.out != want)) {
            std::ostringstream os;
            os << "KS " << std::hex << code << ": rc " << std::dec << got.rc << " [" << Hex(got.out)
               << "], want rc " << wantRc << " [" << Hex(want) << "]";
            bad.add(os.str());
        }
    }
    EXPECT_EQ(bad.count(), 0);
    EXPECT_EQ(mapped, 12160 + 4888);
}

// Every code point of the reverse ranges. Where iconv maps it the bytes must agree, except for
// Hiragana and Katakana, which give a space; elsewhere each byte of a two-byte form gives a
// space, a three-byte form one space.
TEST_F(CodecIconv, DecodeAgreesForEveryCodePointOfTheReverseRanges) {
    const unsigned ranges[][2] = {
        {0x0001, 0x00FE}, {0x0101, 0x03FE}, {0x2000, 0x26FF}, {0x3000, 0x33FF},
        {0xFF00, 0xFFFF}, {0x4E00, 0x9F9F}, {0xF900, 0xFA0B}, {0xAC00, 0xD7A3},
    };
    Mismatches bad;
    int mapped = 0;
    int kana = 0;
    for (const auto& range : ranges) {
        for (unsigned u = range[0]; u <= range[1]; ++u) {
            const std::string in = Utf8Of(u);
            std::string want;
            if (m_fromUtf8.convert(in, &want)) {
                if (isKana(u)) {
                    ++kana;
                    want = " ";
                } else {
                    ++mapped;
                }
            } else {
                want = std::string(in.size() == 2 ? 2 : 1, ' ');
                if (in.size() == 1) bad.add("iconv does not map ASCII " + Hex(in));
            }
            const std::string got = decode(in);
            if (got != want) {
                std::ostringstream os;
                os << "U+" << std::hex << u << ": [" << Hex(got) << "], want [" << Hex(want) << "]";
                bad.add(os.str());
            }
        }
    }
    EXPECT_EQ(bad.count(), 0);
    EXPECT_EQ(kana, 83 + 86);
    EXPECT_EQ(mapped, 127 + 32 + 73 + 299 + (418 - 169) + 100 + 4620 + 268 + 11172);
}

// Cyrillic lies outside every reverse range: two spaces although iconv maps it.
TEST_F(CodecIconv, CyrillicDecodesToSpaces) {
    int mapped = 0;
    for (unsigned u = 0x0401; u <= 0x0451; ++u) {
        std::string ks;
        if (m_fromUtf8.convert(Utf8Of(u), &ks)) ++mapped;
        EXPECT_EQ(decode(Utf8Of(u)), "  ") << std::hex << u;
    }
    EXPECT_EQ(mapped, 66);
}

// Input iconv rejects as UTF-8 becomes spaces, one per byte here.
TEST_F(CodecIconv, BrokenUtf8DecodesToSpaces) {
    std::string ks;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const std::string in(1, static_cast<char>(b));
        EXPECT_FALSE(m_fromUtf8.convert(in, &ks)) << std::hex << b;
        EXPECT_EQ(decode(in), " ") << "lone byte " << std::hex << b;
    }
    // Three-byte forms cut after two bytes.
    for (unsigned u : {0x2015u, 0x3131u, 0x4F3Du, 0xAC00u, 0xD7A3u, 0xFFE6u}) {
        const std::string in = Utf8Of(u).substr(0, 2);
        EXPECT_FALSE(m_fromUtf8.convert(in, &ks)) << std::hex << u;
        EXPECT_EQ(decode(in), "  ") << std::hex << u;
    }
    // Four-byte forms are well-formed UTF-8 that CP949 cannot hold.
    for (const char* in : {"\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_FALSE(m_fromUtf8.convert(in, &ks)) << Hex(in);
        EXPECT_EQ(decode(in), "    ") << Hex(in);
    }
}

// The translation front end's mapping reaches every character of code page 949, Cyrillic and
// kana included: for every code point the KS code is the one iconv gives, or 0 where iconv has
// none (and for ASCII, which needs no code).
TEST_F(CodecIconv, FrontEndMapsEveryCodePointAsIconvDoes) {
    Mismatches bad;
    int mapped = 0;
    for (unsigned u = 1; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        std::string ks;
        unsigned want = 0;
        if (m_fromUtf8.convert(Utf8Of(u), &ks) && ks.size() == 2) {
            want = static_cast<unsigned char>(ks[0]) << 8 | static_cast<unsigned char>(ks[1]);
            ++mapped;
        }
        if (KscOfCodePoint(u) != want) {
            std::ostringstream os;
            os << "U+" << std::hex << u << ": " << KscOfCodePoint(u) << ", want " << want;
            bad.add(os.str());
        }
    }
    EXPECT_EQ(bad.count(), 0);
    EXPECT_EQ(mapped, 12160 + 4888);  // every two-byte code iconv maps
}

}  // namespace
