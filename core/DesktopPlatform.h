#pragma once

namespace bopwell
{

// The desktop a build runs on. The words that name the user's computer, and where its settings
// live, differ between them; everything else Bopwell says is the same on both.
// (Not `linux`: the GNU dialects of C++ predefine that name as a macro.)
enum class DesktopPlatform
{
    macOS,
    linuxDesktop,
};

#if defined(__APPLE__)
inline constexpr DesktopPlatform buildPlatform = DesktopPlatform::macOS;
#else
inline constexpr DesktopPlatform buildPlatform = DesktopPlatform::linuxDesktop;
#endif

// What the texts call the computer that is tapped, moved or kept still.
constexpr const char* computerName (DesktopPlatform platform)
{
    return platform == DesktopPlatform::macOS ? "MacBook" : "laptop";
}

} // namespace bopwell
