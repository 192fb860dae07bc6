# morvalen_resources(TARGET FOLDER)
# Embeds the resources described by FOLDER/*.rsrc.json (see
# platform/tools/rescomp/rescomp.cpp for the format) in TARGET: rescomp
# generates a source file that registers them, BResources reads them. A
# target may embed several folders; their resources then form one table.
function(morvalen_resources target folder)
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.rsrc.json")
  list(SORT sources)
  string(MD5 key "${folder}")
  string(SUBSTRING "${key}" 0 8 key)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources_${key}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    # Leak reports of a sanitizer build are for the program, not for this step.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:rescomp>
            -o "${out}" -d "${out}.d" ${sources}
    DEPENDS rescomp ${sources}
    DEPFILE "${out}.d"
    COMMENT "Compiling the resources of ${target} from ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  target_link_libraries(${target} PRIVATE kit_storage)
endfunction()
