# The program's translations: one catalogue per language in this folder,
# tessary-setup_<language>.ts. The build turns each into a .qm file with
# lrelease and embeds them as :/translations/tessary-setup_<language>.qm;
# installTranslations() (translations.cpp) loads the user's.
#
# Refreshing the catalogues after texts changed in the code is one command:
#   cmake --build <build folder> --target tessary-translations-update
# (or scripts/translations). It runs lupdate over every folder whose code
# holds user-visible texts and rewrites the .ts files here; new texts appear
# as unfinished and stay English until translated.
#
# Included after tessary_ui is defined; adds translations.cpp and the
# catalogues to it.

find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

set(TESSARY_TRANSLATIONS_DIR "${CMAKE_CURRENT_LIST_DIR}")
file(GLOB TESSARY_TS_FILES CONFIGURE_DEPENDS "${TESSARY_TRANSLATIONS_DIR}/tessary-setup_*.ts")
set(translations_out "${CMAKE_CURRENT_BINARY_DIR}/translations")

set(qm_entries "")
set(qm_files "")
foreach(ts IN LISTS TESSARY_TS_FILES)
    get_filename_component(base "${ts}" NAME_WE)
    set(qm "${translations_out}/${base}.qm")
    # Unfinished entries are left out, so a text not yet translated shows in
    # English rather than as an empty or stale string.
    add_custom_command(OUTPUT "${qm}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${translations_out}"
        COMMAND Qt5::lrelease -silent -nounfinished -removeidentical "${ts}" -qm "${qm}"
        DEPENDS "${ts}"
        COMMENT "Compiling the translation ${base}"
        VERBATIM)
    string(APPEND qm_entries "    <file alias=\"${base}.qm\">${qm}</file>\n")
    list(APPEND qm_files "${qm}")
endforeach()

set(translations_qrc "${CMAKE_CURRENT_BINARY_DIR}/tessary_ui_translations.qrc")
file(WRITE "${translations_qrc}.in"
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/translations\">\n"
    "${qm_entries}</qresource>\n</RCC>\n")
configure_file("${translations_qrc}.in" "${translations_qrc}" COPYONLY)
set_source_files_properties("${translations_qrc}" PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(TESSARY_UI_TRANSLATION_SOURCES "${translations_qrc}")
add_custom_target(tessary_ui_translations DEPENDS ${qm_files})
target_sources(tessary_ui PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/translations.cpp" ${TESSARY_UI_TRANSLATION_SOURCES})
add_dependencies(tessary_ui tessary_ui_translations)

# The folders whose code holds user-visible texts (tr()); a folder that does
# not exist yet is skipped.
set(translated_dirs "")
foreach(dir ui app firmware usb discovery protocol tools/tessaryctl)
    if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}")
        list(APPEND translated_dirs "${PROJECT_SOURCE_DIR}/${dir}")
    endif()
endforeach()
add_custom_target(tessary-translations-update
    COMMAND Qt5::lupdate -silent -no-obsolete -locations none -extensions cpp,h
            ${translated_dirs} -ts ${TESSARY_TS_FILES}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Refreshing the translation catalogues in ui/translations from the code"
    VERBATIM)
