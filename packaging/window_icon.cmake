# add_window_icon(TARGET SVG): compiles renderings of SVG at the sizes title
# bars, task bars and switchers ask for into TARGET as the resources
# :/icon/<size>.png. Rendering at build time rather than at start spares the
# window Qt's SVG plugin, which Debian ships apart and a missing copy of which
# would silently leave the window without an icon.
function(add_window_icon target svg)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/window_icon)
  set(pngs)
  foreach(size 16 24 32 48 64 128)
    add_custom_command(OUTPUT ${dir}/${size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${dir}/${size}.png ${svg}
      DEPENDS ${svg}
      VERBATIM)
    list(APPEND pngs ${dir}/${size}.png)
  endforeach()
  qt_add_resources(${target} window_icon PREFIX /icon BASE ${dir} FILES ${pngs})
endfunction()

# add_windows_icon_resource(TARGET SVG): the icon Explorer, the Start menu and
# the task bar show for TARGET's .exe, from the same SVG, as an .ico inside a
# resource script compiled into the program.
function(add_windows_icon_resource target svg)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows_icon)
  add_custom_command(OUTPUT ${dir}/${target}.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows/icon.sh ${svg} ${dir}/${target}.ico
    DEPENDS ${svg} ${CMAKE_SOURCE_DIR}/scripts/windows/icon.sh
    VERBATIM)
  file(WRITE ${dir}/${target}.rc "1 ICON \"${dir}/${target}.ico\"\n")
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS ${dir}/${target}.ico)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
