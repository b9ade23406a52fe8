# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the sample text with tarn into a capture file and draws its first
# sheet with tarn-view. Run as cmake -DTARN=... -DVIEWER=... -DSAMPLE=...
# -DOUTPUT=... -P render_sample_sheet.cmake; skips with a message when the
# soft fonts are not beside tarn.

get_filename_component(font_directory ${TARN} DIRECTORY)
foreach(font LFNAR LFNAL)
  if(NOT EXISTS ${font_directory}/${font}.TRN)
    message(STATUS "No ${font}.TRN beside ${TARN}; the sample sheet is not drawn")
    return()
  endif()
endforeach()

get_filename_component(output_directory ${OUTPUT} DIRECTORY)
set(capture ${output_directory}/sample-sheet.pcl)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TARN_PRINTER=${capture} ${TARN} -fA -op ${SAMPLE}
  RESULT_VARIABLE tarn_result OUTPUT_QUIET ERROR_QUIET)
if(NOT tarn_result EQUAL 0 OR NOT EXISTS ${capture})
  message(FATAL_ERROR "tarn did not print the sample text (status ${tarn_result})")
endif()
execute_process(
  COMMAND ${VIEWER} -r 150 -o ${output_directory}/sample-sheet-%d.png ${capture}
  RESULT_VARIABLE view_result OUTPUT_QUIET ERROR_VARIABLE view_messages)
if(NOT view_result EQUAL 0 OR NOT EXISTS ${output_directory}/sample-sheet-1.png)
  message(FATAL_ERROR "tarn-view did not draw the sample sheet: ${view_messages}")
endif()
file(RENAME ${output_directory}/sample-sheet-1.png ${OUTPUT})
file(GLOB other_sheets ${output_directory}/sample-sheet-*.png)
if(other_sheets)
  file(REMOVE ${other_sheets})
endif()
file(REMOVE ${capture})
