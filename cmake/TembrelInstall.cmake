# Installing the public headers and the pkg-config files.

# gv_install_public_headers(<source dir> <destination>): installs the headers below the source
# dir, keeping their folders, except those whose first line starts with "// Internal": those
# serve the implementation only and no installed header includes them.
function(gv_install_public_headers src dest)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${src} ${src}/*.h)
  foreach(header ${headers})
    file(READ ${src}/${header} head LIMIT 64)
    if(head MATCHES "^// Internal")
      continue()
    endif()
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${src}/${header} DESTINATION ${dest}/${folder})
  endforeach()
endfunction()

# gv_version_library(<target>): the shared library's file is lib<name>.so.<version> and its
# SONAME lib<name>.so.<major>, with the development link lib<name>.so beside it.
function(gv_version_library target)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# gv_install_pkg_config(<module> <library> DESCRIPTION <text> [REQUIRES <modules>...]
#                       [CFLAGS <flags>...]): installs <module>.pc, which links <library> and puts
# the installed include folder, and only that one, on the include path. Its paths are relative to
# the file itself, so the installed tree can be moved; the program it links records the folder
# the libraries are found in, so it runs from any prefix.
function(gv_install_pkg_config module library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DESCRIPTION" "REQUIRES;CFLAGS")
  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
    set(GV_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
    set(GV_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  else()
    file(RELATIVE_PATH up /root/${pc_dir} /root)
    string(REGEX REPLACE "/$" "" up "${up}")
    set(GV_PC_PREFIX "\${pcfiledir}/${up}")
    set(GV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  if(IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
    set(GV_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
  else()
    set(GV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  set(GV_PC_NAME ${library})
  set(GV_PC_DESCRIPTION "${arg_DESCRIPTION}")
  set(GV_PC_REQUIRES "")
  if(arg_REQUIRES)
    list(JOIN arg_REQUIRES " " GV_PC_REQUIRES)
    set(GV_PC_REQUIRES "Requires: ${GV_PC_REQUIRES}\n")
  endif()
  list(JOIN arg_CFLAGS " " GV_PC_CFLAGS)
  if(GV_PC_CFLAGS)
    string(PREPEND GV_PC_CFLAGS " ")
  endif()
  set(pc_file ${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tembrel.pc.in ${pc_file} @ONLY)
  install(FILES ${pc_file} DESTINATION ${pc_dir})
endfunction()
