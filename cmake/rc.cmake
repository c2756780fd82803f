# classics_resources(TARGET SCRIPT [SYMBOL NAME] [INCLUDE DIRS...] [DEPENDS FILES...]
#                    [NE FILE MODULE NAME [DESCRIPTION TEXT]])
# Compiles a resource script with our resource compiler at build time and adds
# the generated table (win16::CompiledResource NAME[], default TARGET_resources)
# to TARGET. With NE, also writes the resources as a Windows 3.x library file.
function(classics_resources target script)
  cmake_parse_arguments(ARG "" "SYMBOL;NE;MODULE;DESCRIPTION" "INCLUDE;DEPENDS" ${ARGN})
  if(NOT ARG_SYMBOL)
    set(ARG_SYMBOL ${target}_resources)
  endif()
  get_filename_component(script ${script} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.cpp)
  set(args ${script} --out ${out} --symbol ${ARG_SYMBOL} --depfile ${out}.d)
  foreach(dir IN LISTS ARG_INCLUDE)
    list(APPEND args -I ${dir})
  endforeach()
  set(outputs ${out} ${out}.bin)
  if(ARG_NE)
    list(APPEND args --ne ${ARG_NE} --module ${ARG_MODULE})
    if(ARG_DESCRIPTION)
      list(APPEND args --description ${ARG_DESCRIPTION})
    endif()
    list(APPEND outputs ${ARG_NE})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND classics_rc ${args}
    DEPENDS ${script} classics_rc ${ARG_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # The table's source includes its data with .incbin.
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${out}.bin)
endfunction()
