# cmake -DDIR=folder -DLIST=file -P prune.cmake: removes from a member folder every file that the
# list of members (one path a line) does not name, so that a member taken out of the demo leaves
# neither the folder nor the archive packed from it.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${LIST} members)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${DIR}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST members)
    message(STATUS "demo: ${file} is no member any more")
    file(REMOVE ${file})
  endif()
endforeach()
