# Builds the program's embedded resources: the pictures of artwork.cmake, the
# three Open Sans faces from Debian's fonts-open-sans package with their
# licence, into one generated .qrc. Sets TESSARY_UI_RESOURCE_SOURCES.

include("${CMAKE_CURRENT_LIST_DIR}/artwork.cmake")

set(TESSARY_FONT_DIR "/usr/share/fonts/truetype/open-sans" CACHE PATH
    "Folder of the Open Sans TrueType files (Debian package fonts-open-sans)")
set(font_entries "")
foreach(face Light Regular Semibold)
    set(ttf "${TESSARY_FONT_DIR}/OpenSans-${face}.ttf")
    if(NOT EXISTS "${ttf}")
        message(FATAL_ERROR "Font ${ttf} is missing: install the Debian package fonts-open-sans.")
    endif()
    # Uncompressed, so that a system copy is compared with them in place.
    string(APPEND font_entries
        "    <file alias=\"OpenSans-${face}\" compression-algorithm=\"none\">${ttf}</file>\n")
endforeach()
set(font_licence "${CMAKE_CURRENT_LIST_DIR}/fonts/LICENSE-Apache-2.0.txt")
set(font_notice "${CMAKE_CURRENT_LIST_DIR}/fonts/COPYRIGHT-OpenSans.txt")
foreach(f "${font_licence}" "${font_notice}")
    if(NOT EXISTS "${f}")
        message(FATAL_ERROR "Font licence text ${f} is missing.")
    endif()
endforeach()

# The stored pixels are compressed with Zstandard, which QtCore reads several
# times faster than zlib, rcc's own choice.
set(pixels_compression "compression-algorithm=\"zstd\" compress=\"19\"")
set(picture_entries "")
foreach(name IN LISTS TESSARY_ARTWORK_NAMES)
    string(APPEND picture_entries
        "    <file alias=\"${name}\">${TESSARY_ARTWORK_OUT}/png/${name}.png</file>\n"
        "    <file alias=\"${name}@2x\">${TESSARY_ARTWORK_OUT}/png/${name}@2x.png</file>\n"
        "    <file alias=\"pixels/${name}\" ${pixels_compression}>${TESSARY_ARTWORK_OUT}/pixels/${name}.pixels</file>\n"
        "    <file alias=\"pixels/${name}@2x\" ${pixels_compression}>${TESSARY_ARTWORK_OUT}/pixels/${name}@2x.pixels</file>\n")
endforeach()

set(qrc "${CMAKE_CURRENT_BINARY_DIR}/tessary_ui_resources.qrc")
file(WRITE "${qrc}.in"
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n"
    "${picture_entries}${font_entries}"
    "    <file alias=\"fonts/LICENSE-Apache-2.0.txt\">${font_licence}</file>\n"
    "    <file alias=\"fonts/COPYRIGHT-OpenSans.txt\">${font_notice}</file>\n"
    "</qresource>\n</RCC>\n")
configure_file("${qrc}.in" "${qrc}" COPYONLY)

# The list of names for the code and the tests, so they can check every picture.
string(REPLACE ";" "\",\n    \":/" names_text "${TESSARY_ARTWORK_NAMES}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/generated/artworknames.h.in"
    "// Generated from ui/resources/artwork.cmake.\n#pragma once\n\n"
    "static const char *const kArtworkNames[] = {\n    \":/${names_text}\",\n};\n")
configure_file("${CMAKE_CURRENT_BINARY_DIR}/generated/artworknames.h.in"
    "${CMAKE_CURRENT_BINARY_DIR}/generated/artworknames.h" COPYONLY)

add_custom_target(tessary_ui_artwork DEPENDS ${TESSARY_ARTWORK_PNGS})
set_source_files_properties("${qrc}" PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(TESSARY_UI_RESOURCE_SOURCES "${qrc}")
