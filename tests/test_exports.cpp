// The library's functions are found by their plain names in the built libbraille.so, and its C
// headers compile as C.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" int CApiRoadOfOneCall(void);
extern "C" int CApiDisplayOfOneCall(void);

namespace {

TEST(Exports, EveryInterfaceFunctionIsFoundByName) {
    void* lib = dlopen(BRAILLE_LIBRARY, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    std::vector<const char*> names = {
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
    using Forward = int (*)(wchar_t*, unsigned char*, int);
    auto open = reinterpret_cast<Open>(dlsym(lib, "Braille_Open"));
    auto close = reinterpret_cast<Open>(dlsym(lib, "Braille_Close"));
    auto forward = reinterpret_cast<Forward>(dlsym(lib, "Braille_TransForward"));
    ASSERT_TRUE(open && close && forward);
    open();
    std::wstring text = L"and";
    unsigned char out[64] = {};
    EXPECT_EQ(forward(&text[0], out, 64), 48);
    EXPECT_EQ(out[0], '&');
    close();
    dlclose(lib);
}

TEST(Exports, CHeadersServeACaller) {
    EXPECT_EQ(CApiRoadOfOneCall(), 0);
    EXPECT_EQ(CApiDisplayOfOneCall(), 0);
}

}  // namespace
