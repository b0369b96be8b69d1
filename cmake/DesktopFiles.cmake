# What a Debian desktop expects of an installed program, beside the program:
# compressed manual pages for every program, the copyright file and the
# changelog, the settings dialog's desktop entry (in the settings menu), its
# icon in the hicolor theme as SVG and PNG sizes, and AppStream metainfo.
# `cmake --install` and the package install the same files.
find_program(HOLLOWMERE_GZIP gzip REQUIRED)
find_program(HOLLOWMERE_RSVG_CONVERT rsvg-convert REQUIRED)

# The metainfo's id is reverse-DNS of the project's own (placeholder) domain,
# the one its maintainer address uses; the screenshots are the README's.
set(HOLLOWMERE_APPSTREAM_ID "example.c_seed_66b6387d.hollowmere")
set(HOLLOWMERE_SCREENSHOT_URL "https://c-seed-66b6387d.example/hollowmere/docs/snapshots/"
  CACHE STRING "Where the README's screenshots (docs/snapshots) are published, ending in /")

set(HM_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
set(HM_DESKTOP_FILES)

# gzip -n: no name or time stamp in the header, so the same page makes the
# same bytes on every build.
function(hm_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${HOLLOWMERE_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
  set(HM_DESKTOP_FILES ${HM_DESKTOP_FILES} ${output} PARENT_SCOPE)
endfunction()

foreach(page hollowmere.6 hollowmere-settings.6 hmpack.1 hmmesh.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  hm_gzip(${PROJECT_SOURCE_DIR}/data/${page} ${HM_DESKTOP_OUT}/${page}.gz)
  install(FILES ${HM_DESKTOP_OUT}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

hm_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${HM_DESKTOP_OUT}/changelog.gz)
install(FILES ${HM_DESKTOP_OUT}/changelog.gz data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hollowmere)

install(FILES data/hollowmere-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(data/hollowmere.metainfo.xml.in ${HM_DESKTOP_OUT}/${HOLLOWMERE_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${HM_DESKTOP_OUT}/${HOLLOWMERE_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: drawn as SVG, its PNG sizes rendered from it. The build tree keeps
# them in the theme's layout too, where the dialog run from there finds one.
install(FILES data/icons/hollowmere.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/hollowmere.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${HOLLOWMERE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/data/icons/hollowmere.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/hollowmere.svg
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND HM_DESKTOP_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_target(desktop_files ALL DEPENDS ${HM_DESKTOP_FILES})
