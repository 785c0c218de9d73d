// The built TactivoMirenRecovery.exe's resources, read back from the file: the strings, dialog
// 102 with its controls, the version, the manifest and the icon.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Check.h"
#include "TestPaths.h"

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

std::wstring ProgramPath() {
    return wintest::ProgramDirectory() + L"TactivoMirenRecovery.exe";
}

// The program loaded as a data file for its resources.
class Resources {
public:
    // Loading as a data file maps the program without running its code. On failure the handle
    // stays null, so the tests that use this class check Module() before they read anything.
    Resources()
        : m_module(::LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Resources() {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    // The destructor frees the module, so a copy would free it a second time.
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    HMODULE Module() const { return m_module; }

    // The bytes of one resource; empty when it is missing.
    std::vector<std::uint8_t> Bytes(const wchar_t* type, WORD id) const {
        HRSRC found = ::FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
        if (found == nullptr) return {};
        DWORD size = ::SizeofResource(m_module, found);
        HGLOBAL loaded = ::LoadResource(m_module, found);
        const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
        if (data == nullptr) return {};
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The locked data belongs to the module; the copy lets a caller keep the bytes without
        // minding when the module is unloaded. LockResource needs no matching unlock.
        return std::vector<std::uint8_t>(bytes, bytes + size);
    }

private:
    HMODULE m_module;
};

// Reads a resource's little-endian fields, each within its size; a read past the end marks the
// reader failed and gives zeros.
class Reader {
public:
    // Holds only a reference, so the vector must outlive the reader.
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Take(2)); }
    std::int16_t Short() { return static_cast<std::int16_t>(Take(2)); }
    std::uint32_t Dword() { return static_cast<std::uint32_t>(Take(4)); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Take(1)); }
    // Rounds the offset up to a multiple of four: 5 becomes 8, and 8 stays 8. The offset may land
    // past the end; the next read then marks the reader failed.
    void AlignDword() { m_at = (m_at + 3) & ~static_cast<std::size_t>(3); }

    // A zero-terminated UTF-16 string.
    std::wstring String() {
        std::wstring text;
        // Take gives zero after a failure, so a string without its terminator stops at the end of
        // the data.
        for (std::uint16_t c = Word(); m_ok && c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    // A string or, after 0xFFFF, an ordinal: "#<number>".
    std::wstring StringOrOrdinal() {
        std::uint16_t first = Word();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        // The zero just read was the terminator of an empty string; going on to String() would eat
        // the next field.
        if (first == 0) return std::wstring();
        return static_cast<wchar_t>(first) + String();
    }
    void Skip(std::size_t count) {
        // The min keeps the subtraction from wrapping round when AlignDword has already moved the
        // offset past the end; then 0 bytes are left and any count above 0 fails.
        if (count > m_bytes.size() - std::min(m_at, m_bytes.size())) m_ok = false;
        m_at += count;
    }

private:
    std::uint32_t Take(std::size_t count) {
        // The offset is compared with the size before the subtraction, which is unsigned and would
        // wrap. A failure is final: later reads give zero and do not move the offset.
        if (!m_ok || m_at > m_bytes.size() || m_bytes.size() - m_at < count) {
            m_ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= std::uint32_t{m_bytes[m_at + i]} << (8 * i);
        m_at += count;
        return value;
    }

    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

TEST(ProgramHasItsStrings) {
    Resources resources;
    if (!CHECK(resources.Module() != nullptr)) return;
    struct Case {
        UINT id;
        const wchar_t* text;
    } const cases[] = {
        {129, L"Start"},
        {130, L"Close"},
        {131, L"Tactivo Miren Recovery Program"},
    };
    for (const Case& c : cases) {
        wintest::Context context("string " + std::to_string(c.id));
        wchar_t buffer[256] = {};
        // LoadStringW returns the length without the zero, or 0 for a missing string, which then
        // compares as empty and fails under its context.
        int length = ::LoadStringW(resources.Module(), c.id, buffer, 256);
        CHECK_EQ(std::wstring(buffer, length > 0 ? length : 0), c.text);
    }
}

TEST(DialogTemplateHasItsLayout) {
    Resources resources;
    if (!CHECK(resources.Module() != nullptr)) return;
    std::vector<std::uint8_t> bytes = resources.Bytes(RT_DIALOG, 102);
    if (!CHECK(!bytes.empty())) return;

    // DLGTEMPLATEEX
    Reader in(bytes);
    CHECK_EQ(in.Word(), 1u);       // dlgVer
    // Word 1 followed by 0xFFFF marks the extended template, whose fields differ in order and size
    // from a plain DLGTEMPLATE, so the reads below hold only for this form.
    CHECK_EQ(in.Word(), 0xFFFFu);  // signature
    in.Dword();                    // helpID
    CHECK_EQ(in.Dword(), 0u);      // exStyle
    DWORD style = in.Dword();
    CHECK_EQ(style, static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION));
    CHECK((style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0);
    std::uint16_t items = in.Word();
    CHECK_EQ(items, 6u);
    // Declarators in one declaration are initialised from left to right, so the four reads follow
    // the template's order; as arguments of one call they would have no fixed order.
    std::int16_t x = in.Short(), y = in.Short(), cx = in.Short(), cy = in.Short();
    CHECK(x == 0 && y == 0);
    CHECK(cx == 227 && cy == 90);
    CHECK_EQ(in.StringOrOrdinal(), L"");  // menu
    CHECK_EQ(in.StringOrOrdinal(), L"");  // class
    CHECK_EQ(in.String(), L"Tactivo Miren Recovery");
    CHECK_EQ(in.Word(), 8u);  // point size
    in.Word();                // weight
    in.Byte();                // italic
    in.Byte();                // character set
    CHECK_EQ(in.String(), L"MS Shell Dlg");

    struct Control {
        DWORD id;
        const wchar_t* windowClass;  // "#<atom>" for the predefined classes
        const wchar_t* text;
        short x, y, cx, cy;
        DWORD style;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const Control expected[] = {
        {1000, L"#128", L"start", 119, 51, 50, 31, child | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {1, L"#128", L"ok", 170, 51, 50, 31, child | WS_TABSTOP | BS_PUSHBUTTON},
        {1001, L"#129", L"", 8, 50, 105, 12,
         child | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY},
        {1003, L"#129", L"", 9, 66, 52, 16, child | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY},
        {1002, L"msctls_progress32", L"", 7, 20, 213, 26, child | WS_BORDER},
        {1004, L"#130", L"Title", 7, 7, 213, 8, child | WS_GROUP | SS_CENTER},
    };
    // Bounded by both counts: a template with more than six items has already failed the check
    // above and must not index past expected.
    for (std::size_t i = 0; i < items && i < sizeof(expected) / sizeof(expected[0]); ++i) {
        const Control& want = expected[i];
        wintest::Context context("control " + std::to_string(i) + ", id " +
                                 std::to_string(want.id));
        // DLGITEMTEMPLATEEX
        in.AlignDword();
        in.Dword();                // helpID
        CHECK_EQ(in.Dword(), 0u);  // exStyle
        CHECK_EQ(in.Dword(), want.style);
        std::int16_t ix = in.Short(), iy = in.Short(), icx = in.Short(), icy = in.Short();
        CHECK(ix == want.x && iy == want.y);
        CHECK(icx == want.cx && icy == want.cy);
        CHECK_EQ(in.Dword(), want.id);
        // A predefined class is stored as 0xFFFF and an atom: 0xFFFF 0x0080 reads as #128.
        CHECK_EQ(Lower(in.StringOrOrdinal()), want.windowClass);  // names ignore case
        CHECK_EQ(in.StringOrOrdinal(), want.text);
        in.Skip(in.Word());  // creation data
    }
    // Reads past the end give zeros, which could match fields expected to be zero or empty, so a
    // cut template shows for certain only here.
    CHECK(in.Ok());
}

TEST(ProgramHasItsVersion) {
    std::wstring path = ProgramPath();
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!CHECK(size > 0)) return;
    std::vector<std::uint8_t> data(size);
    if (!CHECK(::GetFileVersionInfoW(path.c_str(), 0, size, data.data()))) return;

    void* value = nullptr;
    UINT length = 0;
    if (CHECK(::VerQueryValueW(data.data(), L"\\", &value, &length) &&
              length >= sizeof(VS_FIXEDFILEINFO))) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // Each DWORD holds two parts of the version, the higher part in the high word: 0x00010000
        // is 1.0 and 0x00000001 is 0.1, together 1.0.0.1.
        CHECK_EQ(fixed->dwFileVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwFileVersionLS, 0x00000001u);
        CHECK_EQ(fixed->dwProductVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwProductVersionLS, 0x00000001u);
    }
    if (!CHECK(::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) &&
               length >= 4)) {
        return;
    }
    const auto* translation = static_cast<const WORD*>(value);
    wchar_t block[64];
    // The pair is language, then code page, and names the string block: 0x0409 and 0x04B0 would
    // give \StringFileInfo\040904b0\. Only the first pair is used.
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

    struct Case {
        const wchar_t* name;
        const wchar_t* text;
    } const cases[] = {
        {L"ProductName", L"Tactivo Miren Recovery"},
        {L"FileDescription", L"Tactivo Miren Recovery Program"},
        {L"InternalName", L"TactivoMirenRecovery.exe"},
        {L"OriginalFilename", L"TactivoMirenRecovery.exe"},
        {L"FileVersion", L"1.0.0.1"},
        {L"ProductVersion", L"1.0.0.1"},
    };
    for (const Case& c : cases) {
        wintest::Context context(wintest::Narrow(c.name));
        std::wstring query = std::wstring(block) + c.name;
        value = nullptr;
        length = 0;
        if (!CHECK(::VerQueryValueW(data.data(), query.c_str(), &value, &length))) continue;
        const auto* text = static_cast<const wchar_t*>(value);
        std::size_t count = length;
        while (count > 0 && text[count - 1] == L'\0') --count;  // the length counts the zero
        CHECK_EQ(std::wstring(text, count), c.text);
    }
}

// Called once for each resource name; count carries the address of the caller's int, and TRUE
// keeps the enumeration going.
BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

TEST(ProgramHasItsManifestAndIcon) {
    Resources resources;
    if (!CHECK(resources.Module() != nullptr)) return;

    // One manifest, id 1: a second one (a toolchain's default) would be ignored or clash.
    int manifests = 0;
    ::EnumResourceNamesW(resources.Module(), RT_MANIFEST, &CountName,
                         reinterpret_cast<LONG_PTR>(&manifests));
    CHECK_EQ(manifests, 1);
    std::vector<std::uint8_t> manifest = resources.Bytes(RT_MANIFEST, 1);
    std::string xml(manifest.begin(), manifest.end());
    CHECK(xml.find("level=\"asInvoker\"") != std::string::npos);
    std::size_t controls = xml.find("name=\"Microsoft.Windows.Common-Controls\"");
    CHECK(controls != std::string::npos);
    // The search for the version starts at the library's name, so a version earlier in the
    // manifest, such as that of the program itself, does not count.
    CHECK(controls != std::string::npos &&
          xml.find("version=\"6.0.0.0\"", controls) != std::string::npos);

    // GRPICONDIR and its entries.
    std::vector<std::uint8_t> group = resources.Bytes(RT_GROUP_ICON, 128);
    if (!CHECK(!group.empty())) return;
    Reader in(group);
    CHECK_EQ(in.Word(), 0u);
    CHECK_EQ(in.Word(), 1u);  // icon
    std::uint16_t count = in.Word();
    CHECK_EQ(count, 2u);
    const unsigned sizes[] = {16, 32};
    for (std::uint16_t i = 0; i < count && i < 2; ++i) {
        wintest::Context context("icon image " + std::to_string(i));
        unsigned width = in.Byte();
        unsigned height = in.Byte();
        CHECK(width == sizes[i] && height == sizes[i]);
        in.Skip(4);  // colours, reserved, planes
        CHECK_EQ(in.Word(), 32u);
        in.Dword();  // size
        // The entry holds no pixels, only the id of the RT_ICON resource that does, so a group can
        // look complete while its image is missing.
        std::uint16_t id = in.Word();
        CHECK(!resources.Bytes(RT_ICON, id).empty());
    }
    CHECK(in.Ok());
    // Windows itself must be able to build the 32 by 32 icon from the group. It is loaded without
    // LR_SHARED, so it is destroyed here.
    HICON icon = static_cast<HICON>(
        ::LoadImageW(resources.Module(), MAKEINTRESOURCEW(128), IMAGE_ICON, 32, 32, 0));
    CHECK(icon != nullptr);
    if (icon != nullptr) ::DestroyIcon(icon);
}

}  // namespace
