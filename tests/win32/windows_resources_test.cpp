// The resources the dialog's .exe carries on Windows, read back the way
// Windows reads them: the manifest the loader applies, the version Explorer
// shows in Properties, the icon at the sizes the shell asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

std::string ResourceText(LPCWSTR type, LPCWSTR name) {
    const HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(nullptr, found));
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

TEST(WindowsResources, OneManifestAskingForCommonControls6DpiAwarenessAndNoElevation) {
    int manifests = 0;
    EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(24), CountName,
                       reinterpret_cast<LONG_PTR>(&manifests));
    EXPECT_EQ(manifests, 1);  // the toolchain's default one would be a second
    const std::string manifest = ResourceText(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
              std::string::npos);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm<"), std::string::npos);
}

// The loader applied the manifest: comctl32.dll comes from the side-by-side
// common controls 6 assembly, not the version 5 in the system folder that a
// program without one gets. (The module's path, not DllGetVersion: Wine's
// version 6 build still reports 5.)
TEST(WindowsResources, TheLoaderGivesThisProcessCommonControls6) {
    const HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(comctl, path, MAX_PATH), 0u);
    std::wstring lower(path);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    EXPECT_NE(lower.find(L"\\winsxs\\"), std::wstring::npos) << lower;
    EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << lower;
}

TEST(WindowsResources, VersionResourceNamesTheProductAndItsVersion) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version.rfind(std::string(ZN84_VERSION) + ".", 0), 0u) << version;
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    auto text = [&](const wchar_t* key) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars))
            return std::wstring();
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"ZN84-DUZE");
    EXPECT_EQ(text(L"FileDescription"), L"ZN84-DUZE engine controller setup");
    EXPECT_EQ(text(L"LegalCopyright"), L"MIT License");
}

TEST(WindowsResources, IconHasEverySizeTheShellAsksFor) {
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        const auto icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        // The image picked for this size must be this size, not a scaled one.
        const int picked = LookupIconIdFromDirectoryEx(
            reinterpret_cast<PBYTE>(
                const_cast<char*>(ResourceText(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1)).data())),
            TRUE, size, size, LR_DEFAULTCOLOR);
        const std::string image = ResourceText(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(picked));
        ASSERT_GT(image.size(), 24u) << size;
        // PNG images: the width and height are big-endian at bytes 16..23.
        const auto* b = reinterpret_cast<const unsigned char*>(image.data());
        EXPECT_EQ((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19], size);
        EXPECT_EQ((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23], size);
        DestroyIcon(icon);
    }
}

}  // namespace
