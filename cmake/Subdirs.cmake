# SPDX-License-Identifier: GPL-3.0-or-later
# tess_add_child_dirs(): add every direct subfolder that holds a CMakeLists.txt,
# so a new subsystem's folder needs no edit of its parent.
macro(tess_add_child_dirs)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      get_filename_component(_name ${_child} NAME)
      if(NOT _name IN_LIST TESS_SKIP_DIRS)
        add_subdirectory(${_child})
      endif()
    endif()
  endforeach()
endmacro()
