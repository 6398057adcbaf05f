# Building the program alone (what run.sh and a packager build) must make every file of the resource folder
# that the build makes at all: a picture made only by the whole build is missing from the running program.
# Files put there when the build is configured (the fonts) are there whatever is built, and no command
# names them.
#   cmake -DBUILD_DIR=<build> -DNINJA=<ninja> -P CheckProgramMakesItsResources.cmake
foreach(target IN ITEMS kelvara all)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands ${target}
                  OUTPUT_VARIABLE commands_${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ninja could not list the commands of ${target}")
  endif()
endforeach()

set(share ${BUILD_DIR}/share/kelvara)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${share}/*)
if(NOT files)
  message(FATAL_ERROR "The resource folder ${share} is empty: build everything before this check")
endif()

# Whether the commands name the file, or a folder above it inside the resource folder (the paintings are
# written by one command given their folder).
function(named commands file out)
  set(place ${file})
  while(NOT place STREQUAL "${share}")
    string(FIND "${commands}" "${place}" at)
    if(at GREATER -1)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(place ${place} DIRECTORY)
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(missing "")
set(checked 0)
foreach(file IN LISTS files)
  named("${commands_all}" ${file} made)
  if(NOT made)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  named("${commands_kelvara}" ${file} for_program)
  if(NOT for_program)
    file(RELATIVE_PATH name ${share} ${file})
    list(APPEND missing ${name})
  endif()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "No file of ${share} is made by a build command: the check reads nothing")
endif()
if(missing)
  list(LENGTH missing count)
  list(JOIN missing "\n  " shown)
  message(FATAL_ERROR "${count} resources are built, but not on the way to the kelvara program:\n  ${shown}")
endif()
message(STATUS "All ${checked} built resources are made on the way to the kelvara program")
