// The library's functions are found by their plain names in the built libbraille.so, and its C
// headers compile as C.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BrailleTrans.h"
#include "brailleWrapper.h"
#include "utf8Decoder.h"

// Declared here by hand with C linkage, so the linker looks for the plain names. A return of 0 is
// what CHeadersServeACaller takes as success.
extern "C" int CApiRoadOfOneCall(void);
extern "C" int CApiDisplayOfOneCall(void);
extern "C" int CApiHandleSizesItsBuffers(void);

namespace {

TEST(Exports, EveryInterfaceFunctionIsFoundByName) {
    void* lib = dlopen(BRAILLE_LIBRARY, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    std::vector<const char*> names = {
        "braille_version",
        "braille_new",
        "braille_free",
        "braille_set_grade",
        "braille_set_cells",
        "braille_set_formatter",
        "braille_stop",
        "braille_forward",
        "braille_backward",
        "braille_display",
        "braille_wrap",
        "braille_read_cells",
        "braille_to_unicode",
        "braille_positions",
        "braille_forward_notes",
        "braille_unread_bytes",
        "braille_set_log_level",
        "Braille_GetVersion",
        "Braille_Open",
        "Braille_Close",
        "Braille_SetGrade",
        "Braille_SetCellCount",
        "Braille_SetFormatter",
        "Braille_TransForward",
        "Braille_TransBackward",
        "Braille_TransForwardReadDisplay",
        "Braille_TransForwardReadDisplay2",
        "Braille_TransForwardReadWordwrap",
        "BrailleTransOpen",
        "BrailleTransClose",
        "BrailleSetGrade",
        "BrailleSetCellCount",
        "SetFormatter",
        "BrailleTransForward",
        "BrailleTransBackward",
        "BrailleTransForwardReadDisplay",
        "BrailleTransForwardReadDisplay2",
        "BrailleTransForwardReadWordWrap",
        "encode_UTF8",
        "decode_UTF8",
        "is_UTF8",
        "UTF8toKSC5601",
    };
#ifdef BRAILLE_HAVE_JNI
    for (const char* jni :
         {"JNI_OnLoad", "Java_com_dovran_kivo_util_Braille_open",
          "Java_com_dovran_kivo_util_Braille_close", "Java_com_dovran_kivo_util_Braille_setGrade",
          "Java_com_dovran_kivo_util_Braille_setFormatter",
          "Java_com_dovran_kivo_util_Braille_setCellCount",
          "Java_com_dovran_kivo_util_Braille_getRevision",
          "Java_com_dovran_kivo_util_Braille_setLogLevel",
          "Java_com_dovran_kivo_util_Braille_transForward",
          "Java_com_dovran_kivo_util_Braille_transBackward",
          "Java_com_dovran_kivo_util_Braille_transForwardReadDisplay",
          "Java_com_dovran_kivo_util_Braille_transForwardReadWordwrap"}) {
        names.push_back(jni);
    }
#endif
    for (const char* name : names) EXPECT_NE(dlsym(lib, name), nullptr) << name;

    // Called through the symbol, as a foreign-function interface would.
    using Open = void (*)();
    using Forward = int (*)(const wchar_t*, unsigned char*, int);
    using Version = const char* (*)();
    auto open = reinterpret_cast<Open>(dlsym(lib, "Braille_Open"));
    auto close = reinterpret_cast<Open>(dlsym(lib, "Braille_Close"));
    auto forward = reinterpret_cast<Forward>(dlsym(lib, "Braille_TransForward"));
    auto version = reinterpret_cast<Version>(dlsym(lib, "Braille_GetVersion"));
    ASSERT_TRUE(open && close && forward && version);
    EXPECT_STREQ(version(), BRAILLE_EXPECTED_VERSION);
    open();
    unsigned char out[64] = {};
    EXPECT_EQ(forward(L"and", out, 64), 48);
    EXPECT_EQ(out[0], '&');
    close();
    dlclose(lib);
}

TEST(Exports, CHeadersServeACaller) {
    EXPECT_EQ(CApiRoadOfOneCall(), 0);
    EXPECT_EQ(CApiDisplayOfOneCall(), 0);
    EXPECT_EQ(CApiHandleSizesItsBuffers(), 0);
}

// Inputs that are only read are const: a C++ caller passes literals and const buffers.
TEST(Exports, ReadOnlyInputsTakeConstData) {
    Braille_Open();
    unsigned char code[64] = {};
    ASSERT_EQ(Braille_TransForward(L"\uC810\uC790", code, sizeof code), 32);  // 점자
    const unsigned char* braille = code;
    char text[64] = {};
    // One byte less than the buffer keeps its last zero as terminator. The 4 counts KS C bytes,
    // two for each syllable.
    EXPECT_EQ(Braille_TransBackward(braille, text, sizeof text - 1), 4);
    unsigned char display[64] = {};
    // Four display characters, as 점자 is shown as .s5. in braille.
    EXPECT_EQ(Braille_TransForwardReadDisplay(braille, display, sizeof display), 4);
    EXPECT_EQ(Braille_TransForwardReadDisplay2(braille, 0, -1, display, sizeof display), 4);
    EXPECT_EQ(BrailleTransForward(L"and", code, sizeof code), 48);
    unsigned char* utf8 = nullptr;
    int length = 0;
    // The whole buffer is converted, zero bytes included; the string comparison below ends at the
    // first zero.
    EXPECT_EQ(
        encode_UTF8(reinterpret_cast<const unsigned char*>(text), sizeof text, &utf8, &length), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(utf8), "\uC810\uC790");
    // encode_UTF8 hands over a buffer that the caller releases with free, not delete.
    std::free(utf8);
    EXPECT_EQ(UTF8toKSC5601("text"), nullptr);
    Braille_Close();
}

}  // namespace
