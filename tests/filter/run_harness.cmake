# Runs the harness `cssfilter` as a host's user would and checks its exit
# status and output. Run with -D HARNESS=<program> [-D EMULATOR=<loader>]
# -D DATA=<fixture folder> -D WORK=<scratch folder> -D CASE=<name>
# -D VERSION=<project version> [-D READ_FAULT_SHIM=<preloadable library>]
# [-D LIBRARY=<the filter library> -D LIBRARY_NAME=<its name beside the
# harness> -D SONAME=<its SONAME>].
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/" DESTINATION "${WORK}")
file(WRITE "${WORK}/empty.css" "")
file(WRITE "${WORK}/no_records.json" "{\"records\": []}\n")

# harness(<expected status> <output variable> <arguments>...)
function(harness expected output)
  execute_process(
    COMMAND ${EMULATOR} "${HARNESS}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE status)
  if(NOT status STREQUAL "${expected}")
    message(FATAL_ERROR "cssfilter ${ARGN}: status ${status}, expected "
                        "${expected}\nstderr: ${stderr}")
  endif()
  set(${output} "${stdout}" PARENT_SCOPE)
  set(${output}_errors "${stderr}" PARENT_SCOPE)
endfunction()

# harness_to_file(<expected status> <file> <arguments>...): standard output
# goes to the file, byte for byte.
function(harness_to_file expected file)
  execute_process(
    COMMAND ${EMULATOR} "${HARNESS}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_FILE "${WORK}/${file}" ERROR_VARIABLE stderr RESULT_VARIABLE status)
  if(NOT status STREQUAL "${expected}")
    message(FATAL_ERROR "cssfilter ${ARGN}: status ${status}, expected "
                        "${expected}\nstderr: ${stderr}")
  endif()
endfunction()

# harness_streams(<expected status> <input file> <output file> <arguments>...):
# standard input comes from one file and standard output goes to another.
function(harness_streams expected input output)
  execute_process(
    COMMAND ${EMULATOR} "${HARNESS}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    INPUT_FILE "${WORK}/${input}" OUTPUT_FILE "${WORK}/${output}"
    ERROR_VARIABLE stderr RESULT_VARIABLE status)
  if(NOT status STREQUAL "${expected}")
    message(FATAL_ERROR "cssfilter ${ARGN} < ${input}: status ${status}, "
                        "expected ${expected}\nstderr: ${stderr}")
  endif()
endfunction()

function(expect_same_bytes first second)
  file(READ "${WORK}/${first}" first_bytes HEX)
  file(READ "${WORK}/${second}" second_bytes HEX)
  if(NOT first_bytes STREQUAL second_bytes)
    message(FATAL_ERROR "${first} differs from ${second}")
  endif()
endfunction()

function(expect_match text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: '${text}' does not match '${pattern}'")
  endif()
endfunction()

if(CASE STREQUAL "results")
  harness(0 info info)
  expect_match("${info}" "\"lastVersion\": 1800" "info")
  harness(10 out export version_1801_no_sections.blk --memory)
  expect_match("${out_errors}" "ResultVersionTooNew" "1801")
  harness(1 out export --memory version_899.blk)
  harness(1 out import empty.css)
  harness(0 out pack no_records.json -o no_styles.blk)
  harness(0 out export no_styles.blk --memory)
  expect_match("${out_errors}" "memory block of 1 bytes, 0 text bytes"
               "memory output without styles")
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "an export without styles printed '${out}'")
  endif()
  harness(2 out import missing.css)
  expect_match("${out_errors}" "cannot read missing.css" "missing file")
  harness(2 out frobnicate styles.css)
  harness(2 out import styles.css --library missing-library)
elseif(CASE STREQUAL "chain")
  # import, pack and export give what roundtrip gives, through a file and
  # through memory alike.
  harness_to_file(0 styles.json import styles.css)
  harness(0 out pack styles.json -o styles.blk)
  harness(0 out export styles.blk -o through_file.css)
  harness_to_file(0 through_memory.css export --memory styles.blk)
  harness(0 out export --memory styles.blk -o memory_to_file.css)
  harness_to_file(0 through_roundtrip.css roundtrip styles.css)
  harness_to_file(0 through_stdout.css export styles.blk)
  # Standard output as a pipe cannot be cut at a position: the harness
  # exports to a temporary file and copies it.
  execute_process(
    COMMAND ${EMULATOR} "${HARNESS}" export styles.blk
    COMMAND cat
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_FILE "${WORK}/through_pipe.css" RESULTS_VARIABLE statuses)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "export to a pipe: status ${statuses}")
  endif()
  file(READ "${WORK}/through_file.css" expected HEX)
  foreach(name through_memory memory_to_file through_roundtrip through_stdout
               through_pipe)
    file(READ "${WORK}/${name}.css" actual HEX)
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "${name}.css differs from through_file.css")
    endif()
  endforeach()
  string(SUBSTRING "${expected}" 0 18 first_bytes)
  if(NOT first_bytes STREQUAL "626f6479207b0d0a09")
    message(FATAL_ERROR "the text starts with the bytes ${first_bytes}, "
                        "not 'body {', CR, LF, TAB")
  endif()

  # pack keeps every record byte for byte, attribute entries included.
  harness(0 out import styles.css --raw styles.raw)
  file(READ "${WORK}/styles.raw" raw HEX)
  file(READ "${WORK}/styles.blk" packed HEX)
  string(SUBSTRING "${raw}" 24 -1 raw_records)
  string(SUBSTRING "${packed}" 156 -1 packed_records)
  if(NOT raw_records STREQUAL packed_records)
    message(FATAL_ERROR "packed records differ from the imported ones")
  endif()
elseif(CASE STREQUAL "kept_files")
  # The files in harness_files/ were written by an earlier build of the
  # harness; reading them and writing them again must give the same bytes,
  # so that files users keep go on working. styles.json, styles.blk,
  # styles_export.css and info.json also hold what the filter itself makes:
  # when that changes on purpose they are written anew, and records.json
  # with records.blk still holds the harness to its earlier reading.
  set(kept "${DATA}/harness_files")
  harness_to_file(0 styles.json import styles.css)
  harness_to_file(0 info.json info)
  harness(0 out pack "${kept}/styles.json" -o styles.blk)
  harness(0 out pack "${kept}/records.json" -o records.blk)
  harness(0 out pack no_records.json -o no_styles.blk)
  harness(0 out export "${kept}/styles.blk" -o styles_export.css)
  # JSON goes to standard output as text, which Windows ends with CR LF.
  foreach(name styles.json info.json)
    file(READ "${kept}/${name}" expected)
    file(READ "${WORK}/${name}" actual)
    if(EMULATOR)
      string(REPLACE "\r\n" "\n" actual "${actual}")
    endif()
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "${name} differs from harness_files/${name}")
    endif()
  endforeach()
  foreach(name styles.blk records.blk no_styles.blk styles_export.css)
    file(READ "${kept}/${name}" expected HEX)
    file(READ "${WORK}/${name}" actual HEX)
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "${name} differs from harness_files/${name}")
    endif()
  endforeach()
elseif(CASE STREQUAL "preview")
  # A page for a style sheet and one for a host block; the filter's own
  # refusal comes back as its code.
  harness(0 out preview styles.css -o styles.html)
  file(READ "${WORK}/styles.html" page)
  expect_match("${page}" "^<!DOCTYPE html>" "style sheet page")
  expect_match("${page}" "<title>Style preview: styles.css</title>"
               "style sheet page title")
  expect_match("${page}" "class=\"sample\" data-record=\"1\" style=\""
               "first sample")
  expect_match("${page}" "class=\"source-sample\" data-source-record=\"1\""
               "first source sample")
  harness(0 out pack no_records.json -o no_styles.blk)
  harness_to_file(0 styles.json import styles.css)
  harness(0 out pack styles.json -o styles.blk)
  harness(0 out preview styles.blk -o block.html)
  file(READ "${WORK}/block.html" page)
  expect_match("${page}" "Host block of format version 1800" "block page")
  expect_match("${page}" "data-record=\"1\"" "block sample")
  harness(0 out preview styles.css -o -)
  expect_match("${out}" "^<!DOCTYPE html>" "page on standard output")
  # Findings go under the style they concern.
  harness(0 out preview check/kinds_utf8.css -o kinds.html)
  file(READ "${WORK}/kinds.html" page)
  expect_match("${page}"
               "<span class=\"where\">5:15</span> value changed: font-weight: "
               "600 mapped to bold \\(700\\) for .caf"
               "finding under its style")
  # Each style shows where its selector is written, a tidied one too.
  harness(0 out preview check/tidied_members.css -o tidied.html)
  file(READ "${WORK}/tidied.html" page)
  expect_match("${page}"
               "<span class=\"name\">h2&gt\;em</span><span class=\"where\">4:1<"
               "tidied selector's place")
  expect_match("${page}"
               "<span class=\"name\">h4</span><span class=\"where\">3:19<"
               "place of a selector after a comment")
  harness(1 out preview empty.css -o empty.html)
  harness(2 out preview missing.css -o missing.html)
  expect_match("${out_errors}" "cannot read missing.css" "missing file")
elseif(CASE STREQUAL "check")
  # One style sheet holding every kind of finding, as 8-bit, UTF-8 and
  # UTF-16 text: each gives the same kinds at the same lines and columns,
  # columns counted in characters. The text lines give the start of each.
  file(READ "${DATA}/check/kinds_positions.txt" expected)
  string(REGEX REPLACE "-[0-9]+:[0-9]+ " " " expected "${expected}")
  foreach(encoding 8bit utf8 utf16)
    harness(1 out check check/kinds_${encoding}.css)
    string(REPLACE "\r\n" "\n" out "${out}")
    # Semicolons would cut the lines as CMake lists.
    string(REPLACE ";" "," out "${out}")
    string(REGEX MATCHALL "[^\n]+" lines "${out}")
    set(positions "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[^:]+:([0-9]+:[0-9]+): [a-z]+: .* \\[([a-z-]+)\\]$")
        string(APPEND positions "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
      elseif(line MATCHES "^[^:]+:([0-9]+:[0-9]+): note: the earlier")
        string(APPEND positions "${CMAKE_MATCH_1} earlier\n")
      elseif(line MATCHES "^[^:]+:([0-9]+:[0-9]+): note: the selector")
        string(APPEND positions "${CMAKE_MATCH_1} selector\n")
      endif()
    endforeach()
    if(NOT positions STREQUAL expected)
      message(FATAL_ERROR "check kinds_${encoding}.css placed its findings "
                          "at\n${positions}instead of\n${expected}")
    endif()
    list(GET lines -1 summary)
    expect_match("${summary}"
                 "3 rules read, 2 records made, 2 at-rule-skipped, 2 "
                 "selector-dropped, 2 declaration-dropped, 4 value-changed, 1 "
                 "rule-overridden, 2 no-record, 2 record-made$"
                 "summary of ${encoding}")
  endforeach()

  # A character outside the BMP is one column, as the file has it.
  foreach(encoding utf8 utf16)
    harness(1 out check check/non_bmp_${encoding}.css)
    expect_match("${out}" "non_bmp_${encoding}.css:1:13: warning: declaration "
                 "dropped: unknown property 'colr'"
                 "column after a character outside the BMP in ${encoding}")
  endforeach()

  harness(1 out check --quiet check/kinds_utf8.css)
  expect_match("${out}" "^[^\n]*check/kinds_utf8.css: 3 rules read[^\n]*\r?\n$"
               "--quiet prints the summary alone")
  harness(1 out check --json check/kinds_utf16.css)
  string(JSON count LENGTH "${out}" findings)
  string(JSON kind GET "${out}" findings 1 kind)
  string(JSON inside GET "${out}" findings 1 rulesInside)
  string(JSON line GET "${out}" findings 9 relatedPosition line)
  string(JSON kept GET "${out}" summary keptEverything)
  if(NOT "${count} ${kind} ${inside} ${line} ${kept}" STREQUAL
     "15 at-rule-skipped 2 4 OFF")
    message(FATAL_ERROR "check --json: ${count} findings, the second "
                        "${kind} with ${inside} rules inside, the override's "
                        "earlier line ${line}, kept ${kept}")
  endif()

  # --format json is --json; a format it does not know, or --json beside
  # --format, is a usage fault. The SARIF log has a test of its own.
  harness_to_file(1 by_flag.json check --json check/kinds_utf16.css)
  harness_to_file(1 by_format.json check --format json check/kinds_utf16.css)
  expect_same_bytes(by_flag.json by_format.json)
  harness(2 out check --format xml check/kinds_utf8.css)
  expect_match("${out_errors}" "--format: xml not in" "--format xml")
  harness(2 out check --json --format sarif check/kinds_utf8.css)

  file(WRITE "${WORK}/clean.css" "p { color: red }\n")
  harness(0 out check clean.css)
  expect_match("${out}" "clean.css:1:1: note: record 1 made: p \\[record-made\\]"
               "clean file")
  harness(1 out check empty.css)
  harness(2 out check missing.css)

  # Many files and folders in one run. check_tree holds style sheets at
  # three depths, a file that is no style sheet, and files that the rows
  # leave out; the link that leads nowhere is a file no run can read. A
  # folder's files come in the byte order of their paths: "Upper" before
  # "b", "nested-x.css" before "nested/". Rows: the arguments, the status,
  # the files whose summaries the report prints in their order, the line
  # for the run ('#' for its ';', which would cut a CMake list), and a
  # pattern for standard error.
  file(CREATE_LINK nowhere.css "${WORK}/check_tree/gone.css" SYMBOLIC)
  set(kept_line "kept everything")
  set(tree_rows
      "check_tree/nested|0|check_tree/nested/a.css,check_tree/nested/deeper/c.CSS|2 files: 2 rules read, 2 records made, 2 record-made# 2 ${kept_line}, 0 did not, 0 could not be read|^$"
      "check_tree/nested/|0|check_tree/nested/a.css,check_tree/nested/deeper/c.CSS|2 files: 2 rules read, 2 records made, 2 record-made# 2 ${kept_line}, 0 did not, 0 could not be read|^$"
      "check_tree/nested,check_tree/b.css|1|check_tree/nested/a.css,check_tree/nested/deeper/c.CSS,check_tree/b.css|3 files: 3 rules read, 3 records made, 1 declaration-dropped, 3 record-made# 2 ${kept_line}, 1 did not, 0 could not be read|^$"
      "check_tree,--exclude,vendor,--exclude,*.min.css,--exclude,gone.css|1|check_tree/Upper.css,check_tree/b.css,check_tree/nested-x.css,check_tree/nested/a.css,check_tree/nested/deeper/c.CSS|5 files: 5 rules read, 5 records made, 2 declaration-dropped, 5 record-made# 3 ${kept_line}, 2 did not, 0 could not be read|^$"
      "check_tree,--exclude,**/deeper,--exclude,check_tree/v*,--exclude,b.*,--exclude,g?ne.css|1|check_tree/Upper.css,check_tree/nested-x.css,check_tree/nested/a.css|3 files: 3 rules read, 3 records made, 1 declaration-dropped, 3 record-made# 2 ${kept_line}, 1 did not, 0 could not be read|^$"
      "check_tree/nested,missing.css,check_tree/nested-x.css|2|check_tree/nested/a.css,check_tree/nested/deeper/c.CSS,check_tree/nested-x.css|4 files: 3 rules read, 3 records made, 3 record-made# 3 ${kept_line}, 0 did not, 1 could not be read|^cssfilter: cannot read missing.css: No such file or directory\r?\n$"
      "check_tree/nested,empty.css|1|check_tree/nested/a.css,check_tree/nested/deeper/c.CSS|3 files: 2 rules read, 2 records made, 2 record-made# 2 ${kept_line}, 1 did not, 0 could not be read|^cssfilter: empty.css: the import returned 1 \\(ResultBadData\\)\r?\n$"
      "check_tree/vendor,--exclude,skip.css|2||1 file: 0 rules read, 0 records made# 0 ${kept_line}, 0 did not, 1 could not be read|^cssfilter: found no \\*\\.css file in check_tree/vendor\r?\n$")
  # Windows lists no link that leads nowhere, and takes a backslash (@BS@ in
  # a row, which a list cannot hold before a separator) as a separator, at
  # the end of a folder's name too.
  if(EMULATOR)
    list(APPEND tree_rows
      "check_tree@BS@nested@BS@|0|check_tree@BS@nested@BS@a.css,check_tree@BS@nested@BS@deeper/c.CSS|2 files: 2 rules read, 2 records made, 2 record-made# 2 ${kept_line}, 0 did not, 0 could not be read|^$")
  else()
    list(APPEND tree_rows
      "check_tree|2|check_tree/Upper.css,check_tree/b.css,check_tree/b.min.css,check_tree/nested-x.css,check_tree/nested/a.css,check_tree/nested/deeper/c.CSS,check_tree/vendor/skip.css|8 files: 7 rules read, 7 records made, 4 declaration-dropped, 7 record-made# 3 ${kept_line}, 4 did not, 1 could not be read|^cssfilter: cannot read check_tree/gone.css: No such file or directory\r?\n$")
  endif()
  foreach(row IN LISTS tree_rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 arguments)
    list(GET fields 1 status)
    list(GET fields 2 files)
    list(GET fields 3 run_line)
    list(GET fields 4 errors)
    string(REPLACE "," ";" arguments "${arguments}")
    string(REPLACE "," ";" files "${files}")
    string(REPLACE "@BS@" "\\" arguments "${arguments}")
    string(REPLACE "@BS@" "\\" files "${files}")
    harness(${status} out check ${arguments})
    string(REPLACE "\r\n" "\n" out "${out}")
    string(REPLACE ";" "#" out "${out}")
    string(REGEX MATCHALL "[^\n]+" lines "${out}")
    set(summaries "")
    foreach(line IN LISTS lines)
      # The second match sets CMAKE_MATCH_1.
      if(NOT line MATCHES "^[0-9]+ files?: " AND
         line MATCHES "^([^:]+): [0-9]+ rules read")
        list(APPEND summaries "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(GET lines -1 last)
    if(NOT summaries STREQUAL files OR NOT last STREQUAL run_line OR
       NOT out_errors MATCHES "${errors}")
      message(FATAL_ERROR "check ${arguments}: files ${summaries} instead of "
                          "${files}, last line '${last}' instead of "
                          "'${run_line}', stderr '${out_errors}'")
    endif()
    # Quiet, the line for the run is all.
    harness(${status} out check --quiet ${arguments})
    string(REPLACE ";" "#" out "${out}")
    if(NOT out MATCHES "^${run_line}\r?\n$")
      message(FATAL_ERROR "check --quiet ${arguments} printed '${out}'")
    endif()
  endforeach()

  # Standard input among files: its lines name it "-".
  harness_streams(1 check_tree/b.css from_stdin.txt check - check_tree/nested)
  file(STRINGS "${WORK}/from_stdin.txt" lines REGEX "rules read")
  list(GET lines 0 first)
  expect_match("${first}" "^-: 1 rules read, 1 records made, 1 declaration-"
               "standard input among files")

  # The JSON document: one entry per file, in the report's order, the file
  # that cannot be read with its reason, and the counts over all files.
  harness(2 out check --json check_tree --exclude gone.css missing.css)
  string(JSON count LENGTH "${out}" files)
  string(JSON third GET "${out}" files 2 file)
  string(JSON gone GET "${out}" files 7 file)
  string(JSON gone_failure GET "${out}" files 7 failure)
  string(JSON gone_summary TYPE "${out}" files 7 summary)
  string(JSON upper_failure TYPE "${out}" files 0 failure)
  string(JSON upper_kind GET "${out}" files 0 findings 1 kind)
  string(JSON upper_line GET "${out}" files 0 findings 1 position column)
  string(JSON kept GET "${out}" files 4 summary keptEverything)
  string(JSON total_files GET "${out}" summary files)
  string(JSON total_dropped GET "${out}" summary findings declaration-dropped)
  string(JSON total_kept GET "${out}" summary filesKeptEverything)
  string(JSON total_not_kept GET "${out}" summary filesNotKeptEverything)
  string(JSON total_not_read GET "${out}" summary filesNotRead)
  string(JSON all_kept GET "${out}" summary keptEverything)
  set(described "${count} ${third} ${gone} ${gone_summary} ${upper_failure} "
                "${upper_kind} ${upper_line} ${kept} ${total_files} "
                "${total_dropped} ${total_kept} ${total_not_kept} "
                "${total_not_read} ${all_kept}")
  string(JOIN "" described ${described})
  string(JOIN "" expected_described "8 check_tree/b.min.css missing.css "
         "NULL NULL declaration-dropped 6 ON 8 4 3 4 1 OFF")
  if(NOT described STREQUAL expected_described OR
     NOT gone_failure STREQUAL
     "cannot read missing.css: No such file or directory")
    message(FATAL_ERROR "check --json check_tree: ${described}, the link's "
                        "failure '${gone_failure}'")
  endif()

  # GitHub Actions workflow commands: a notice for a record made, warnings
  # for the rest, an error for a file not checked, each finding from its
  # first character to its last (counted by hand in the fixtures), the
  # earlier declaration of an override in its message, and '%' and ','
  # escaped as the runner reads them back.
  file(WRITE "${WORK}/odd,100%.css" "p { color: 50% }\n")
  harness(2 out check --format github check_tree/b.css "odd,100%.css"
          missing.css empty.css)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE ";" "#" out "${out}")
  set(expected_commands
      "::notice file=check_tree/b.css,line=1,col=1,endLine=1,endColumn=2,title=record-made::record 1 made: h1\n"
      "::warning file=check_tree/b.css,line=1,col=6,endLine=1,endColumn=14,title=declaration-dropped::declaration dropped: unknown property 'colr'\n"
      "::notice file=odd%2C100%25.css,line=1,col=1,endLine=1,endColumn=1,title=record-made::record 1 made: p\n"
      "::warning file=odd%2C100%25.css,line=1,col=5,endLine=1,endColumn=14,title=declaration-dropped::declaration dropped: '50%25' is no value for color\n"
      "::error file=missing.css,title=not-checked::cannot read missing.css: No such file or directory\n"
      "::error file=empty.css,title=not-checked::the import returned 1 (ResultBadData)\n"
      "4 files: 2 rules read, 2 records made, 2 declaration-dropped, 2 record-made# 0 kept everything, 3 did not, 1 could not be read\n")
  string(JOIN "" expected_commands ${expected_commands})
  if(NOT out STREQUAL expected_commands)
    message(FATAL_ERROR "check --format github printed\n${out}instead of\n"
                        "${expected_commands}")
  endif()
  harness(1 out check --format github check/kinds_utf8.css)
  expect_match("${out}"
               "::warning file=check/kinds_utf8.css,line=6,col=16,endLine=6,"
               "endColumn=19,title=rule-overridden::rule overridden: color: blue replaces green for "
               "\\.café \\(the earlier declaration is at line 4, "
               "column 35\\)\r?\n"
               "override in a workflow command")
elseif(CASE STREQUAL "lsp")
  # The language server over the program's own standard streams: headers
  # end in CR LF, which must reach it byte for byte, and a column after a
  # character outside the BMP counts UTF-16 units.
  function(append_frame frames body)
    string(LENGTH "${body}" length)
    set(${frames} "${${frames}}Content-Length: ${length}\r\n\r\n${body}"
        PARENT_SCOPE)
  endfunction()
  set(opening "")
  append_frame(opening [[{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}]])
  append_frame(opening [[{"jsonrpc":"2.0","method":"initialized","params":{}}]])
  append_frame(opening [[{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a.css","languageId":"css","version":7,"text":"/* \ud83d\ude00 */ p { colr: red }\r\nh1 { color: red }"}}}]])
  set(session "${opening}")
  append_frame(session [[{"jsonrpc":"2.0","id":2,"method":"shutdown"}]])
  append_frame(session [[{"jsonrpc":"2.0","method":"exit"}]])
  file(WRITE "${WORK}/session.lsp" "${session}")
  harness_streams(0 session.lsp replies.lsp lsp)
  file(READ "${WORK}/replies.lsp" replies)
  expect_match("${replies}" "\"positionEncoding\":\"utf-16\"" "initialize")
  expect_match("${replies}"
               "\"range\":{\"start\":{\"line\":0,\"character\":13},[^}]*}},"
               "\"severity\":2,\"code\":\"declaration-dropped\""
               "the dropped declaration after a character outside the BMP")
  expect_match("${replies}" "\"version\":7" "diagnostics of version 7")
  expect_match("${replies}" "\"id\":2,\"result\":null" "shutdown")
  # An exit before shutdown ends with status 1.
  append_frame(opening [[{"jsonrpc":"2.0","method":"exit"}]])
  file(WRITE "${WORK}/abrupt.lsp" "${opening}")
  harness_streams(1 abrupt.lsp abrupt_replies.lsp lsp)
elseif(CASE STREQUAL "library_search")
  # Without --library the harness takes the library by its own file, as the
  # system names it, whatever folder it is started from and by whatever name.
  harness_to_file(0 styles.json import styles.css)
  # run_elsewhere(<expected status> <output file> <folder> <bash command>):
  # runs the command in the folder with the arguments after it.
  function(run_elsewhere expected output folder command)
    execute_process(
      COMMAND bash -c "${command}" bash ${ARGN}
      WORKING_DIRECTORY "${folder}"
      OUTPUT_FILE "${WORK}/${output}" ERROR_VARIABLE stderr
      RESULT_VARIABLE status)
    if(NOT status STREQUAL "${expected}")
      message(FATAL_ERROR "${command} ${ARGN}: status ${status}, expected "
                          "${expected}\nstderr: ${stderr}")
    endif()
    set(run_errors "${stderr}" PARENT_SCOPE)
  endfunction()
  set(deep "${WORK}/a/b/c/d")
  file(MAKE_DIRECTORY "${WORK}/on_path" "${deep}" "${WORK}/alone"
                      "${WORK}/system")
  if(EMULATOR)
    # Found by the Windows PATH, started from a folder far from both.
    cmake_path(GET HARNESS PARENT_PATH harness_folder)
    cmake_path(GET HARNESS FILENAME harness_name)
    set(ENV{WINEPATH} "${harness_folder}")
    run_elsewhere(0 from_path.json "${deep}" "exec \"$@\"" ${EMULATOR}
                  "${harness_name}" import ../../../../styles.css)
    unset(ENV{WINEPATH})
    expect_same_bytes(styles.json from_path.json)
    return()
  endif()
  # A link on PATH, started four folders below the sheet.
  file(CREATE_LINK "${HARNESS}" "${WORK}/on_path/cssfilter" SYMBOLIC)
  run_elsewhere(0 from_path.json "${deep}"
                "PATH=\"$1:$PATH\" exec cssfilter import \"$2\""
                "${WORK}/on_path" ../../../../styles.css)
  expect_same_bytes(styles.json from_path.json)
  # A copy with no library beside it takes the one the dynamic loader finds
  # by the SONAME.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E copy "${HARNESS}" "${WORK}/alone/cssfilter"
    COMMAND "${CMAKE_COMMAND}" -E copy "${LIBRARY}" "${WORK}/system/${SONAME}"
    COMMAND_ERROR_IS_FATAL ANY)
  run_elsewhere(0 by_soname.json "${deep}"
                "LD_LIBRARY_PATH=\"$1\" exec \"$2\" import \"$3\""
                "${WORK}/system" "${WORK}/alone/cssfilter" ../../../../styles.css)
  expect_same_bytes(styles.json by_soname.json)
  # With no library anywhere, one line names every place looked at. A
  # system that has the library installed leaves this row out.
  execute_process(COMMAND ldconfig -p OUTPUT_VARIABLE known_libraries
                  ERROR_QUIET)
  if(NOT known_libraries MATCHES "${SONAME}")
    run_elsewhere(2 none.json "${deep}" "exec \"$1\" import \"$2\""
                  "${WORK}/alone/cssfilter" ../../../../styles.css)
    set(places "${WORK}/alone/[^,]+, ${WORK}/alone/[^,]+, ${SONAME}")
    expect_match("${run_errors}"
                 "^cssfilter: cannot load the filter library ${places} [^\n]*\n$"
                 "no library")
  endif()
elseif(CASE STREQUAL "command_line")
  # Help goes to standard output with status 0, for the program and for
  # each command.
  foreach(arguments --help -h import,--help export,-h pack,--help)
    string(REPLACE "," ";" arguments "${arguments}")
    harness(0 out ${arguments})
    # A command's help shows that command's usage.
    list(POP_BACK arguments)
    expect_match("${out}" "Usage: cssfilter ${arguments} ?\\[OPTIONS\\]"
                 "help")
    if(NOT out_errors STREQUAL "")
      message(FATAL_ERROR "${arguments} wrote '${out_errors}' to stderr")
    endif()
  endforeach()
  harness(0 out export --help)
  expect_match("${out}" "--memory" "export --help")
  harness(0 out --version)
  if(NOT out MATCHES "^cssfilter ${VERSION}\r?\n$")
    message(FATAL_ERROR "--version printed '${out}', not version ${VERSION}")
  endif()

  # A command line that cannot run gives status 2 and one line that names
  # what is wrong. Rows: the arguments, then what the message names.
  set(faults
      "--frobnicate|--frobnicate"
      "import,styles.css,--frobnicate|--frobnicate"
      "--library,lib|command"
      "import|FILE"
      "import,styles.css,--raw|--raw"
      "pack,no_records.json|-o"
      "info,--library|--library"
      "import,a.css,b.css|b.css"
      "frobnicate,styles.css|frobnicate"
      "preview,styles.css|-o"
      "--code-page,0,info|--code-page: Value 0 not in range 1 to 65535"
      "--code-page,abc,info|--code-page: Value abc not in range 1 to 65535"
      "--code-page,65537,info|Value 65537 not in range 1 to 65535")
  foreach(fault IN LISTS faults)
    string(REPLACE "," ";" fields "${fault}")
    string(REPLACE "|" ";" fields "${fields}")
    list(POP_BACK fields named)
    harness(2 out ${fields})
    if(NOT out_errors MATCHES "^cssfilter: [^\n]*${named}[^\n]*\r?\n$")
      message(FATAL_ERROR "cssfilter ${fields}: '${out_errors}' is not one "
                          "line naming ${named}")
    endif()
  endforeach()

  # --code-page: on Linux the filter and the program take a system code
  # page and refuse any other number; on Windows one line says that the
  # system's code page rules, and a code page that is not the system's
  # stops the program. (Under Wine, the code-page comparisons run it in a
  # locale of each code page.)
  harness(2 out --code-page 437 info)
  if(EMULATOR)
    set(named "system's code page rules: it is [0-9]+, not the one")
  else()
    set(named "437 is none of")
  endif()
  if(NOT out_errors MATCHES "^cssfilter: [^\n]*${named}[^\n]*\r?\n$")
    message(FATAL_ERROR "--code-page 437: '${out_errors}' is not one line "
                        "saying '${named}'")
  endif()
  if(NOT EMULATOR)
    harness(0 out --code-page 932 import styles.css)
    expect_match("${out}" "recordCount" "import in code page 932")
  endif()

  # "-" reads standard input and writes standard output, byte for byte.
  harness_to_file(0 styles.json import styles.css)
  harness_streams(0 styles.css from_stdin.json import -)
  expect_same_bytes(styles.json from_stdin.json)
  harness(0 out import styles.css --raw styles.raw)
  harness_streams(0 empty.css stdout.raw import styles.css --raw -)
  expect_same_bytes(styles.raw stdout.raw)
  harness(0 out pack styles.json -o styles.blk)
  harness_streams(0 styles.json stdout.blk pack - -o -)
  expect_same_bytes(styles.blk stdout.blk)
  harness(0 out export styles.blk -o styles_export.css)
  harness_streams(0 styles.blk from_stdin.css export - -o -)
  expect_same_bytes(styles_export.css from_stdin.css)
  harness_streams(0 styles.blk memory_from_stdin.css export --memory -)
  expect_same_bytes(styles_export.css memory_from_stdin.css)
  harness_streams(0 styles.css roundtrip_from_stdin.css roundtrip -)
  expect_same_bytes(styles_export.css roundtrip_from_stdin.css)
elseif(CASE MATCHES "^faults_")
  # Every command against each input it cannot read (faults_input) and each
  # output it cannot write (faults_standard_output, faults_files): status 2
  # and one line that names the file and gives the system's reason, never an
  # abort, a signal or success. A row's reason is the native one, then the
  # one Wine gives where it differs.
  execute_process(COMMAND id -u OUTPUT_VARIABLE user_id
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(MAKE_DIRECTORY "${WORK}/folder")
  file(WRITE "${WORK}/clean.css" "p { color: red }\n")
  file(WRITE "${WORK}/locked.css" "p { color: red }\n")
  execute_process(COMMAND chmod 000 "${WORK}/locked.css")
  harness_to_file(0 styles.json import styles.css)
  harness(0 out pack styles.json -o styles.blk)

  # fault_run(<setup> <arguments>...): runs the harness from bash with the
  # streams or limits that setup names; sets fault_status and fault_errors.
  function(fault_run setup)
    set(run "exec \"$@\" >stdout.txt")
    set(copied "")
    if(setup STREQUAL "full")
      set(run "exec \"$@\" >/dev/full")
    elseif(setup STREQUAL "closed")
      set(run "exec \"$@\" >&-")
    elseif(setup STREQUAL "broken")
      # A pipe whose only reader is gone before the harness starts.
      set(run "rm -f pipe && mkfifo pipe && exec 3<>pipe 4>pipe 3<&- && "
              "exec \"$@\" >&4 4>&-")
    elseif(setup STREQUAL "input_closed")
      set(run "exec \"$@\" <&- >stdout.txt")
    elseif(setup STREQUAL "limited")
      # Files may not grow past 1 KiB: writes fail with EFBIG.
      set(run "ulimit -f 1 && exec \"$@\" >stdout.txt")
    elseif(setup STREQUAL "nobody")
      # The unprivileged user may not reach the build tree (a clone under
      # root's home, mode 0700), so it runs a copy of the harness with the
      # library beside it, from a folder of its own that goes with the run.
      set(run "folder=$(mktemp -d /tmp/cssfilter-harness.XXXXXX) && "
              "trap 'rm -rf \"$folder\"' EXIT && chmod 755 \"$folder\" && "
              "cp \"$1\" \"$folder/${LIBRARY_NAME}\" && "
              "cp \"$2\" \"$folder/cssfilter\" && shift 2 && "
              "setpriv --reuid=65534 --regid=65534 --clear-groups "
              "\"$folder/cssfilter\" \"$@\" >stdout.txt")
      set(copied "${LIBRARY}")
    endif()
    string(JOIN "" run ${run})
    execute_process(
      COMMAND bash -c "${run}" bash ${copied} ${EMULATOR} "${HARNESS}" ${ARGN}
      WORKING_DIRECTORY "${WORK}"
      ERROR_VARIABLE stderr RESULT_VARIABLE status)
    set(fault_status "${status}" PARENT_SCOPE)
    set(fault_errors "${stderr}" PARENT_SCOPE)
  endfunction()

  # expect_fault(<setup> <status> <message> <arguments>...): the message is
  # a pattern for the one line after "cssfilter: ".
  function(expect_fault setup expected message)
    fault_run(${setup} ${ARGN})
    # The memory export reports the block's size before it writes.
    string(REGEX REPLACE "cssfilter: memory block of [^\n]*\n" ""
           errors "${fault_errors}")
    if(NOT fault_status STREQUAL "${expected}" OR
       NOT errors MATCHES "^cssfilter: ${message}\r?\n$")
      message(FATAL_ERROR "cssfilter ${ARGN} (${setup}): status "
              "${fault_status}, expected ${expected}; stderr '${fault_errors}'"
              ", expected one line matching '${message}'")
    endif()
  endfunction()

  # reason(<variable> <native reason> [<Wine's reason>])
  macro(reason variable native)
    set(${variable} "${native}")
    if(EMULATOR AND NOT "${ARGN}" STREQUAL "")
      set(${variable} "${ARGN}")
    endif()
  endmacro()

  # read_row(<row>): splits "<arguments>|<status>|<message>" into
  # row_arguments (a list), row_status and row_message.
  function(read_row row)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 arguments)
    list(GET fields 1 status)
    list(GET fields 2 message)
    string(REPLACE "," ";" arguments "${arguments}")
    set(row_arguments "${arguments}" PARENT_SCOPE)
    set(row_status "${status}" PARENT_SCOPE)
    set(row_message "${message}" PARENT_SCOPE)
  endfunction()

  # expect_fault_with(<placeholder> <value> <setup> <status> <message>
  # <arguments>...): expect_fault with the value in the placeholder's place.
  function(expect_fault_with placeholder value setup expected message)
    string(REPLACE "${placeholder}" "${value}" arguments "${ARGN}")
    expect_fault(${setup} ${expected} "${message}" ${arguments})
  endfunction()

  reason(missing_reason "No such file or directory")
  reason(folder_reason "Is a directory")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()

if(CASE STREQUAL "faults_input")
  # The commands that read a file, then status and message on an empty one.
  set(readers
    "import,@IN@|1|QP_Import returned 1 \\(ResultBadData\\)"
    "import,@IN@,--raw,out.raw|1|QP_Import returned 1 \\(ResultBadData\\)"
    "export,@IN@|1|QP_Export returned 1 \\(ResultBadData\\)"
    "export,--memory,@IN@|1|QP_Export returned 1 \\(ResultBadData\\)"
    "pack,@IN@,-o,out.blk|2|empty.css: parse error at line 1, column 1: .*"
    "roundtrip,@IN@|1|QP_Import returned 1 \\(ResultBadData\\)"
    "check,@IN@|1|the import returned 1 \\(ResultBadData\\)"
    "preview,@IN@,-o,out.html|1|QP_Import returned 1 \\(ResultBadData\\)")
  reason(device_reason "Input/output error" "Invalid argument")
  reason(midway_reason "Input/output error" "Invalid argument")
  reason(shrink_reason "the file shrank while it was read")
  reason(input_closed_reason "Bad file descriptor" "Invalid argument")
  # Root reads any file whatever its permissions: it reads as nobody. Wine
  # would need a prefix of that user, so under Wine as root the row is left
  # out.
  set(locked_setup plain)
  if(user_id STREQUAL "0")
    set(locked_setup nobody)
    if(EMULATOR)
      set(locked_setup "")
    endif()
  endif()
  # The sanitizers' runtime is not the first library when the shim is.
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:verify_asan_link_order=0")
  foreach(row IN LISTS readers)
    read_row("${row}")
    set(arguments "${row_arguments}")
    expect_fault_with(@IN@ missing.css plain 2
                      "cannot read missing.css: ${missing_reason}" ${arguments})
    # check walks a folder for the style sheets below it; this one has none.
    set(folder_message "cannot read folder: ${folder_reason}")
    if(arguments MATCHES "^check")
      set(folder_message "found no \\*\\.css file in folder")
    endif()
    expect_fault_with(@IN@ folder plain 2 "${folder_message}" ${arguments})
    expect_fault_with(@IN@ empty.css plain ${row_status} "${row_message}"
                      ${arguments})
    if(locked_setup)
      expect_fault_with(@IN@ locked.css ${locked_setup} 2
                        "cannot read locked.css: Permission denied"
                        ${arguments})
    endif()
    # A read that the system fails at its first byte.
    expect_fault_with(@IN@ /proc/self/mem plain 2
                      "cannot read /proc/self/mem: ${device_reason}"
                      ${arguments})
    expect_fault_with(@IN@ - input_closed 2
                      "cannot read standard input: ${input_closed_reason}"
                      ${arguments})
    # Reads that fail after 100 bytes, by an I/O error or because the file
    # is cut there, through a library preloaded into the harness.
    if(READ_FAULT_SHIM)
      if(NOT EXISTS "${READ_FAULT_SHIM}")
        message(FATAL_ERROR "no read fault library at ${READ_FAULT_SHIM}")
      endif()
      foreach(kind error shrink)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E copy
                                "${WORK}/styles.css" "${WORK}/midway.css")
        set(ENV{FILTER_TEST_READ_FAULT} "midway.css:100:${kind}")
        set(ENV{LD_PRELOAD} "${READ_FAULT_SHIM}")
        set(expected_reason "${midway_reason}")
        if(kind STREQUAL "shrink")
          set(expected_reason "${shrink_reason}")
        endif()
        expect_fault_with(@IN@ midway.css plain 2
                          "cannot read midway.css: ${expected_reason}"
                          ${arguments})
        unset(ENV{LD_PRELOAD})
        unset(ENV{FILTER_TEST_READ_FAULT})
      endforeach()
    endif()
  endforeach()

elseif(CASE STREQUAL "faults_standard_output")
  # Every command that writes standard output, against a full device, a
  # closed stream and a pipe nobody reads.
  set(printers
    "--help" "info" "import,styles.css" "import,styles.css,--raw,-"
    "export,styles.blk" "export,--memory,styles.blk" "pack,styles.json,-o,-"
    "roundtrip,styles.css" "check,clean.css" "preview,styles.css,-o,-")
  reason(full_reason "No space left on device")
  reason(closed_reason "Bad file descriptor")
  reason(broken_reason "Broken pipe" "Invalid argument")
  foreach(arguments IN LISTS printers)
    string(REPLACE "," ";" arguments "${arguments}")
    foreach(setup full closed broken)
      expect_fault(${setup} 2
                   "cannot write standard output: ${${setup}_reason}"
                   ${arguments})
    endforeach()
  endforeach()

elseif(CASE STREQUAL "faults_files")
  # Every command that writes a file, against a full device, a folder, a
  # folder that does not exist and a size limit that stops the file half
  # way. What the file held stays, and no temporary file is left beside it.
  # The export into a file writes through the filter, which reports the
  # fault as its own code.
  set(limit_fault "2|cannot write kept.out: File too large")
  set(writers
    "import,styles.css,--raw,@OUT@|${limit_fault}"
    "export,styles.blk,-o,@OUT@|5|QP_Export returned 5 \\(ResultWriteFailed\\)"
    "export,--memory,styles.blk,-o,@OUT@|${limit_fault}"
    "pack,styles.json,-o,@OUT@|${limit_fault}"
    "preview,styles.css,-o,@OUT@|${limit_fault}")
  # Wine opens no device as a file.
  reason(device_write_reason "No space left on device" "Permission denied")
  foreach(row IN LISTS writers)
    read_row("${row}")
    set(arguments "${row_arguments}")
    expect_fault_with(@OUT@ /dev/full plain 2
                      "cannot write /dev/full: ${device_write_reason}"
                      ${arguments})
    expect_fault_with(@OUT@ folder plain 2
                      "cannot write folder: ${folder_reason}" ${arguments})
    expect_fault_with(@OUT@ missing/out plain 2
                      "cannot write missing/out: ${missing_reason}"
                      ${arguments})
    # Under Wine the limit reaches the Wine server too, which then fails.
    if(NOT EMULATOR)
      file(WRITE "${WORK}/kept.out" "previous\n")
      expect_fault_with(@OUT@ kept.out limited ${row_status} "${row_message}"
                        ${arguments})
      file(READ "${WORK}/kept.out" kept)
      if(NOT kept STREQUAL "previous\n")
        message(FATAL_ERROR "cssfilter ${arguments} cut kept.out to "
                            "'${kept}'")
      endif()
    endif()
  endforeach()

  # A failed export leaves the file as it was; a good one replaces it.
  file(WRITE "${WORK}/kept.out" "previous\n")
  expect_fault(plain 1 "QP_Export returned 1 \\(ResultBadData\\)"
               export version_899.blk -o kept.out)
  file(READ "${WORK}/kept.out" kept)
  if(NOT kept STREQUAL "previous\n")
    message(FATAL_ERROR "a failed export changed kept.out to '${kept}'")
  endif()
  harness(0 out export styles.blk -o kept.out)
  file(READ "${WORK}/kept.out" kept)
  if(NOT kept MATCHES "^body {")
    message(FATAL_ERROR "a good export left kept.out as '${kept}'")
  endif()
  file(GLOB leftovers "${WORK}/.kept.out.*" "${WORK}/kept.out.*")
  if(leftovers)
    message(FATAL_ERROR "temporary files left behind: ${leftovers}")
  endif()
endif()
