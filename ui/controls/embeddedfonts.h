#pragma once

// The three embedded Open Sans faces and the family names the styles ask for.
namespace EmbeddedFonts {

inline constexpr const char *LightFamily = "CVT Open Sans Light";
inline constexpr const char *RegularFamily = "CVT Open Sans";
inline constexpr const char *SemiboldFamily = "CVT Open Sans Semibold";

// Makes the embedded pictures and fonts available; the controls call it
// themselves, so a program only needs it to read a resource directly.
void initResources();

// Registers the three faces with the application font database and maps the
// style family names onto them. Needs a QGuiApplication. False when a face
// could not be loaded; the styles then fall back to the system's fonts.
bool registerAll();

} // namespace EmbeddedFonts
