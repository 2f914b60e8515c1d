# Assembles the install package dist/Tessaro: a ready-to-run copy of the program folder that
# the intro page's link and the Install button copy for the other PC. It holds the wizard, its
# language and help files, the rules template, the task definitions and the tool folders; never
# the package itself nor what a run leaves in the program folder (PCInfo.txt, logs, stores).
#   cmake -DDIST=<program folder> -P assemble_install_package.cmake
if(NOT DIST)
  message(FATAL_ERROR "DIST is not set")
endif()
set(PACKAGE ${DIST}/Tessaro)

# What the package holds, relative to the program folder.
file(GLOB TASK_DEFINITIONS RELATIVE ${DIST} ${DIST}/Tessaro.xml ${DIST}/Tessaro_64.xml)
set(PACKAGE_FILES Tessaro.exe MigCustom.xml ${TASK_DEFINITIONS})
set(PACKAGE_FOLDERS Lang Help x86 x64)
# Of the tool folders only the tools and their rule files: a run's working copy of the rules
# is made again from the template on the other PC.
set(TOOL_FILES scanstate.exe loadstate.exe migapp.xml config.xml MigCustom.xml)

set(WANTED)
foreach(name ${PACKAGE_FILES})
  if(NOT EXISTS ${DIST}/${name})
    message(FATAL_ERROR "the program folder lacks ${name}")
  endif()
  list(APPEND WANTED ${name})
endforeach()
foreach(folder ${PACKAGE_FOLDERS})
  if(folder STREQUAL "x86" OR folder STREQUAL "x64")
    foreach(name ${TOOL_FILES})
      if(EXISTS ${DIST}/${folder}/${name})
        list(APPEND WANTED ${folder}/${name})
      endif()
    endforeach()
  else()
    file(GLOB_RECURSE found RELATIVE ${DIST} ${DIST}/${folder}/*)
    list(APPEND WANTED ${found})
  endif()
endforeach()

# Copy what changed, and drop what no longer belongs (an older build's leftovers).
foreach(name ${WANTED})
  get_filename_component(sub ${name} DIRECTORY)
  file(MAKE_DIRECTORY ${PACKAGE}/${sub})
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DIST}/${name} ${PACKAGE}/${sub}/
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot copy ${name} into the install package")
  endif()
endforeach()
file(GLOB_RECURSE present RELATIVE ${PACKAGE} ${PACKAGE}/*)
foreach(name ${present})
  list(FIND WANTED ${name} at)
  if(at EQUAL -1)
    file(REMOVE ${PACKAGE}/${name})
  endif()
endforeach()
