# fervaline_add_shape_data (<target> <shape list> <namespace>): compiles a list of icon shapes kept
# as SVG path text (tools/shapecompiler says the format) into a module of the toolkit's binary
# path data at build time, and adds it to the target. The module's header is named after the
# namespace with "::" made "_" (fervaline::SuiteShapeData gives fervaline_SuiteShapeData.h).
function (fervaline_add_shape_data target listFile nameSpace)
    string (REPLACE "::" "_" moduleName "${nameSpace}")
    set (outputDir "${CMAKE_CURRENT_BINARY_DIR}/${moduleName}")

    add_custom_command (OUTPUT "${outputDir}/${moduleName}.h" "${outputDir}/${moduleName}.cpp"
                        COMMAND fervaline_shape_compiler "${listFile}" "${nameSpace}" "${outputDir}"
                        DEPENDS fervaline_shape_compiler "${listFile}"
                        COMMENT "Compiling the shapes of ${nameSpace}" VERBATIM)

    target_sources (${target} PRIVATE "${outputDir}/${moduleName}.h" "${outputDir}/${moduleName}.cpp")
    target_include_directories (${target} PUBLIC "${outputDir}")
endfunction()
