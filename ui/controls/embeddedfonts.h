#pragma once

#include <QString>

// The three embedded Open Sans faces and the family names the styles ask for.
namespace EmbeddedFonts {

inline constexpr const char *LightFamily = "CVT Open Sans Light";
inline constexpr const char *RegularFamily = "CVT Open Sans";
inline constexpr const char *SemiboldFamily = "CVT Open Sans Semibold";

// Makes the embedded pictures and fonts available; the controls call it
// themselves, so a program only needs it to read a resource directly.
void initResources();

// Where each face came from in registerFaces().
struct Faces {
    int fromSystem = 0; // the system's own copy, byte for byte the embedded one
    int embedded = 0;   // the embedded copy, registered with the application
    int missing = 0;    // neither could be had
};

// Maps the style family names onto the three faces. A face whose file in
// `systemFolder` is byte for byte the embedded one, and whose family the font
// database knows, is taken from the system: fontconfig has it indexed and
// cached, where an embedded face is read glyph by glyph at every start. The
// others are registered from the embedded copies. Needs a QGuiApplication.
Faces registerFaces(const QString &systemFolder);

// The folder the build took the faces from (Debian's fonts-open-sans).
QString systemFolder();

// registerFaces(systemFolder()) once per program. False when a face could not
// be had; the styles then fall back to the system's fonts.
bool registerAll();

} // namespace EmbeddedFonts
