# Run by CPack on its staged files before they are packed: manual pages and the changelog are
# kept compressed on Debian (gzip -n, so that the same tree gives the same package).
file(GLOB_RECURSE documents
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.[1-9]
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/sumvane/changelog)
foreach(document ${documents})
  execute_process(COMMAND gzip -9nf ${document} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not compress ${document}")
  endif()
endforeach()
