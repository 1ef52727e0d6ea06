# Runs the native harness with --code-page and the Windows harness under Wine
# in a locale whose system code page is the same, on the same inputs, and
# requires the same exit status and bytes from both: the import of an 8-bit
# style sheet that names every character of the code page (every byte from
# 0x80 up, or every lead byte with every second byte from 0x40 up), invalid
# bytes and pairs, second bytes that are CSS syntax and a lead byte that
# ends the text, with its records' wide copies; and the export of host
# blocks whose style names hold every UTF-16 unit from U+0080 up, best-fit
# letters and units the code page lacks among them. The locale must make
# the code page active (the Windows harness checks it). Run with
# -D NATIVE=<native cssfilter> -D HARNESS=<cssfilter.exe>
# -D EMULATOR=<loader> -D WORK=<scratch folder> -D CODE_PAGE=<number>.
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/same_bytes.cmake")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# run(<build> <output variable> <arguments>...): one harness of the build;
# its exit status goes to the variable.
function(run build status_variable)
  if(build STREQUAL "native")
    set(command "${NATIVE}")
  else()
    set(command ${EMULATOR} "${HARNESS}")
  endif()
  execute_process(COMMAND ${command} --code-page ${CODE_PAGE} ${ARGN}
                  WORKING_DIRECTORY "${WORK}"
                  OUTPUT_QUIET ERROR_VARIABLE stderr RESULT_VARIABLE status)
  if(status STREQUAL "2")
    message(FATAL_ERROR "${build} cssfilter ${ARGN}: status 2\n"
                        "stderr: ${stderr}")
  endif()
  set(${status_variable} "${status}" PARENT_SCOPE)
endfunction()

# bytes(<variable> <code>...): the bytes with those codes.
function(bytes variable)
  string(ASCII ${ARGN} text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(hex_range variable first last)
  set(codes "")
  foreach(code RANGE ${first} ${last})
    list(APPEND codes ${code})
  endforeach()
  set(${variable} ${codes} PARENT_SCOPE)
endfunction()

# The lead bytes of the double-byte code pages, as their encodings define
# them.
set(lead_ranges_932 "129;159;224;252")
set(lead_ranges_936 "129;254")
set(lead_ranges_949 "129;254")
set(lead_ranges_950 "129;254")
set(leads "")
if(DEFINED lead_ranges_${CODE_PAGE})
  set(ranges ${lead_ranges_${CODE_PAGE}})
  while(ranges)
    list(POP_FRONT ranges first last)
    hex_range(some ${first} ${last})
    list(APPEND leads ${some})
  endwhile()
endif()

set(sheet "")
set(rule_number 0)
# rule(<selector bytes> <font bytes>): a class with a colour and a font.
function(rule selector font)
  math(EXPR rule_number "${rule_number} + 1")
  string(APPEND sheet ".c${rule_number}${selector} { color: red; "
                      "font-family: \"${font}\", serif }\r\n")
  set(rule_number ${rule_number} PARENT_SCOPE)
  set(sheet "${sheet}" PARENT_SCOPE)
endfunction()

if(leads)
  hex_range(trails 64 254)
  foreach(lead IN LISTS leads)
    # lead;64;lead;65;...
    set(pairs ${trails})
    list(TRANSFORM pairs PREPEND "${lead};")
    bytes(selector ${pairs})
    list(SUBLIST pairs 0 20 font_pairs)
    bytes(font ${font_pairs})
    rule("${selector}" "${font}")
    # Second bytes below 0x40, and the lead byte before a space.
    bytes(low ${lead} 48 ${lead} 57 ${lead} 33 ${lead} 63 ${lead})
    rule("${low}" "${low}")
  endforeach()
endif()
# Every byte from 0x80 up that is no lead byte, alone.
hex_range(high 128 255)
set(singles ${high})
if(leads)
  list(REMOVE_ITEM singles ${leads})
endif()
if(singles)
  bytes(selector ${singles})
  list(LENGTH singles count)
  if(count GREATER 40)
    list(SUBLIST singles 0 40 singles)
  endif()
  bytes(font ${singles})
  rule("${selector}" "${font}")
endif()
# UTF-8 sequences of each length, and invalid ones: overlong, a surrogate,
# above U+10FFFF, cut short, a lone trailing byte.
if(CODE_PAGE STREQUAL "65001")
  bytes(selector 195 169 226 130 172 240 159 152 128 192 175 237 160 128
        244 144 128 128 226 130 97 128)
  rule("${selector}" "${selector}")
  bytes(font 230 151 165 230 156 172 232 170 158 227 129 174 230 150 135
        229 173 151 230 151 165 230 156 172 232 170 158 227 129)
  rule("u" "${font}")
endif()
# A lead byte that ends the text.
string(APPEND sheet ".last")
if(leads)
  list(GET leads 0 first_lead)
  bytes(end ${first_lead})
  string(APPEND sheet "${end}")
endif()
file(WRITE "${WORK}/sheet.css" "${sheet}")

# Host blocks of style names of 64 units, U+0080 to U+FFFF without the
# surrogates, a quarter of the units to a block, and one of surrogate pairs.
set(hex_digits 0 1 2 3 4 5 6 7 8 9 A B C D E F)
# Four names of 64 units each, of one high byte @@.
set(quarters "" "" "" "")
set(templates "")
foreach(quarter RANGE 3)
  set(template "")
  math(EXPR first "${quarter} * 4")
  math(EXPR last "${first} + 3")
  foreach(upper RANGE ${first} ${last})
    list(GET hex_digits ${upper} u)
    foreach(l IN LISTS hex_digits)
      string(APPEND template "\\u@@${u}${l}")
    endforeach()
  endforeach()
  list(APPEND templates "${template}")
endforeach()
# The units that some code page writes as a character of its own that a
# style name must not hold (# { } / @ \), best fit among them: left out,
# so that no block is refused whole.
set(forbidden_fits 00A5 00B4 2044 20A9 2215 2216 FF03 FF0F FF20 FF3C FF5B
    FF5D)
set(blocks "")
foreach(block RANGE 3)
  set(json "[\n  {\"styleKind\": 1, \"name\": \"first\"}")
  math(EXPR first_high "${block} * 4")
  math(EXPR last_high "${first_high} + 3")
  set(highs "")
  foreach(high_index RANGE ${first_high} ${last_high})
    list(GET hex_digits ${high_index} high_digit)
    foreach(low_digit IN LISTS hex_digits)
      list(APPEND highs "${high_digit}${low_digit}")
    endforeach()
  endforeach()
  foreach(high IN LISTS highs)
    if(high MATCHES "^D[89A-F]$")
      continue()
    endif()
    set(quarter 0)
    foreach(template IN LISTS templates)
      # Units below U+0080 are ASCII, which every other test covers.
      if(NOT (high STREQUAL "00" AND quarter LESS 2))
        string(REPLACE "@@" "${high}" name "${template}")
        foreach(unit IN LISTS forbidden_fits)
          string(SUBSTRING "${unit}" 0 2 unit_high)
          if(unit_high STREQUAL high)
            string(REPLACE "\\u${unit}" "" name "${name}")
          endif()
        endforeach()
        string(APPEND json ",\n  {\"styleKind\": 1, \"name\": \"s${name}\"}")
      endif()
      math(EXPR quarter "${quarter} + 1")
    endforeach()
  endforeach()
  string(APPEND json "\n]\n")
  file(WRITE "${WORK}/names${block}.json" "${json}")
  list(APPEND blocks ${block})
endforeach()
file(WRITE "${WORK}/names_pairs.json"
     "[{\"styleKind\": 1, \"name\": \"p\\ud83d\\ude00\\ud800\\udc00x\\udbff\\udfff\"}]\n")
list(APPEND blocks _pairs)

set(outputs import.raw)
foreach(build native windows)
  run(${build} status import sheet.css --raw ${build}_import.raw)
  set(status_${build}_import.raw "${status}")
endforeach()
foreach(block IN LISTS blocks)
  run(native status pack names${block}.json -o names${block}.blk)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cannot pack names${block}.json")
  endif()
  foreach(build native windows)
    run(${build} status export names${block}.blk -o ${build}_export${block}.css)
    set(status_${build}_export${block}.css "${status}")
  endforeach()
  list(APPEND outputs export${block}.css)
endforeach()

set(exported 0)
foreach(output IN LISTS outputs)
  if(NOT status_native_${output} STREQUAL status_windows_${output})
    message(FATAL_ERROR "${output}: native status ${status_native_${output}}, "
                        "Windows ${status_windows_${output}} (in ${WORK})")
  endif()
  if(NOT status_native_${output} STREQUAL "0")
    continue()
  endif()
  math(EXPR exported "${exported} + 1")
  expect_same_bytes("${WORK}" "${output}")
endforeach()
list(LENGTH outputs total)
message(STATUS "code page ${CODE_PAGE}: ${exported} of ${total} outputs "
               "written, the same by both builds")
