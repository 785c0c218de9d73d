# CPack's pre-build script for the Debian packages: once the components are staged, puts into
# each package what Debian asks of it and a plain install does not need: the copyright file and
# the changelog (made from CHANGELOG.md by tools/debian-changelog.py) in
# /usr/share/doc/PACKAGE, and the lintian overrides in /usr/share/lintian/overrides/PACKAGE.
# Fails when CHANGELOG.md has no entry for the package's version.
set(source ${CPACK_BRAILLE_SOURCE_DIR})
set(prefix /usr)
if(CPACK_PACKAGING_INSTALL_PREFIX)
  set(prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
endif()
find_program(python NAMES python3 REQUIRED)

foreach(component IN ITEMS runtime dev)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(staged ${CPACK_TEMPORARY_DIRECTORY}/${component}${prefix})
  if(NOT IS_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/${component})
    message(FATAL_ERROR "docs.cmake: no staged component ${component} in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  set(doc ${staged}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  configure_file(${source}/packaging/debian/copyright ${doc}/copyright COPYONLY)
  # A native package (no Debian revision) has changelog.gz.
  execute_process(COMMAND ${python} ${source}/tools/debian-changelog.py ${CPACK_PACKAGE_VERSION}
      --changelog ${source}/CHANGELOG.md --output ${doc}/changelog.gz
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "docs.cmake: tools/debian-changelog.py failed for ${package}")
  endif()
  set(overrides ${source}/packaging/debian/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    configure_file(${overrides} ${staged}/share/lintian/overrides/${package} COPYONLY)
  endif()
  # dpkg-deb keeps the modes the files have here.
  file(GLOB added ${staged}/share/doc ${staged}/share/lintian)
  file(CHMOD_RECURSE ${added}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
endforeach()
