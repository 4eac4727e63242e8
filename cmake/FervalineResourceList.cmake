# Reads the list of embedded resources (Source/ui/resources/ResourceList.txt): both the build (for
# what the generated module depends on) and cmake/EmbedResources.cmake (to make it) read it here.
#
# fervaline_read_resource_list (<list file> <prefix>) sets <prefix>_NAMES (in list order) and, for
# each name N, <prefix>_KIND_N, <prefix>_SOURCE_N and <prefix>_EXTRA_N. A line that breaks the
# format stops the build with its line number.
function (fervaline_read_resource_list listFile prefix)
    file (STRINGS "${listFile}" lines)
    set (names)
    set (lineNumber 0)

    foreach (line IN LISTS lines)
        math (EXPR lineNumber "${lineNumber} + 1")
        string (STRIP "${line}" line)

        if (line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()

        string (REGEX MATCHALL "[^ \t]+" fields "${line}")
        list (LENGTH fields numFields)
        list (GET fields 0 name)
        list (GET fields 1 kind)
        list (GET fields 2 source)
        set (extra "")

        if (numFields GREATER 3)
            list (GET fields 3 extra)
        endif()

        if (NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*_[A-Za-z0-9]+$")
            message (FATAL_ERROR "${listFile}:${lineNumber}: '${name}' is not a resource name (letters, digits, '_', ending in _type)")
        endif()

        if (NOT kind MATCHES "^(file|system|zip|engine)$" OR numFields LESS 3
            OR (kind MATCHES "^(system|engine)$" AND numFields LESS 4))
            message (FATAL_ERROR "${listFile}:${lineNumber}: expected 'name file|system|zip|engine source [extra]'")
        endif()

        if (name IN_LIST names)
            message (FATAL_ERROR "${listFile}:${lineNumber}: '${name}' is listed twice")
        endif()

        list (APPEND names "${name}")
        set (${prefix}_KIND_${name} "${kind}" PARENT_SCOPE)
        set (${prefix}_SOURCE_${name} "${source}" PARENT_SCOPE)
        set (${prefix}_EXTRA_${name} "${extra}" PARENT_SCOPE)
    endforeach()

    set (${prefix}_NAMES "${names}" PARENT_SCOPE)
endfunction()

# The files a zip resource is made of: every file under its folder, sorted, relative to it.
function (fervaline_get_zip_resource_entries folder outEntries)
    file (GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
    list (SORT entries)
    set (${outEntries} "${entries}" PARENT_SCOPE)
endfunction()

# fervaline_add_embedded_resources (<target> <resource list> <namespace> <summary>): makes the module
# of the list's resources at build time (cmake/EmbedResources.cmake) and adds it to the target. The
# module's files are named after the namespace with "::" made "_"; the summary opens its doc.
function (fervaline_add_embedded_resources target listFile nameSpace summary)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${listFile}")
    fervaline_read_resource_list ("${listFile}" res)

    set (resourceFiles)
    foreach (name IN LISTS res_NAMES)
        if (res_KIND_${name} STREQUAL "file")
            list (APPEND resourceFiles "${CMAKE_SOURCE_DIR}/${res_SOURCE_${name}}")
        elseif (res_KIND_${name} STREQUAL "system")
            list (APPEND resourceFiles "${res_SOURCE_${name}}")
        elseif (res_KIND_${name} STREQUAL "zip")
            file (GLOB_RECURSE zipEntries CONFIGURE_DEPENDS LIST_DIRECTORIES false "${CMAKE_SOURCE_DIR}/${res_SOURCE_${name}}/*")
            list (APPEND resourceFiles ${zipEntries})
        endif()
    endforeach()

    string (REPLACE "::" "_" moduleName "${nameSpace}")
    set (outputDir "${CMAKE_CURRENT_BINARY_DIR}/${moduleName}")
    add_custom_command (OUTPUT "${outputDir}/${moduleName}.h" "${outputDir}/${moduleName}.cpp"
                        COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_SOURCE_DIR}" "-DLIST=${listFile}"
                                "-DOUTPUT_DIR=${outputDir}" "-DNAMESPACE=${nameSpace}" "-DSUMMARY=${summary}"
                                -P "${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake"
                        DEPENDS "${listFile}" ${resourceFiles}
                                "${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake"
                                "${CMAKE_SOURCE_DIR}/cmake/FervalineResourceList.cmake"
                        COMMENT "Embedding the resources of ${nameSpace}" VERBATIM)
    target_sources (${target} PRIVATE "${outputDir}/${moduleName}.h" "${outputDir}/${moduleName}.cpp")
    target_include_directories (${target} PUBLIC "${outputDir}")
endfunction()
