# Run by CPack before it packs: marks the staged folder as a portable Kelvara.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/kelvara")
if(NOT programs)
  message(FATAL_ERROR "no bin/kelvara in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(top "${bin}" DIRECTORY)
  file(WRITE "${top}/kelvara-folder.json"
    "{\"id\": \"org.kelvara.Kelvara\", \"version\": \"${CPACK_KELVARA_VERSION}\", \"build\": ${CPACK_KELVARA_BUILD_NUMBER}}\n")
endforeach()
