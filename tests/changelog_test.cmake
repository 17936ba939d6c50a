# CHANGELOG.md as the build reads it: the entries, one release's notes for the metadata, the whole file
# in Debian's changelog format, and a heading it cannot read.
# Usage: cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -P changelog_test.cmake
include(${SOURCE_DIR}/dist/Changelog.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
set(changelog ${WORK_DIR}/CHANGELOG.md)
file(WRITE ${changelog} "# Changelog

Text before the first entry is not an item.
- Nor is this.

## 1.2.0 - 2026-12-13

- Two lines; with a semicolon
  and a second line.
- Signs for XML: <b> & co.

## 1.1.0 - 2026-01-05

- Older.
")
function(expect what actual expected)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what}:\n[${actual}]\nexpected\n[${expected}]")
    endif()
endfunction()

read_changelog(${changelog} releases)
expect("entries" "${releases}" "1.2.0 2026-12-13;1.1.0 2026-01-05")

release_notes_xml(${changelog} 1.2.0 xml)
expect("release notes" "${xml}" "        <ul>
          <li>Two lines; with a semicolon and a second line.</li>
          <li>Signs for XML: &lt;b&gt; &amp; co.</li>
        </ul>")

write_debian_changelog(${changelog} pkg "A B <a@example.org>" ${WORK_DIR}/changelog)
file(READ ${WORK_DIR}/changelog debian)
expect("Debian changelog" "${debian}" "pkg (1.2.0) unstable; urgency=medium

  * Two lines; with a semicolon
    and a second line.
  * Signs for XML: <b> & co.

 -- A B <a@example.org>  Sun, 13 Dec 2026 00:00:00 +0000

pkg (1.1.0) unstable; urgency=medium

  * Older.

 -- A B <a@example.org>  Mon, 05 Jan 2026 00:00:00 +0000
")

# A heading without its date stops the build with the line named.
file(WRITE ${WORK_DIR}/bad.md "## 1.3.0\n\n- Undated.\n")
file(WRITE ${WORK_DIR}/bad.cmake "include(${SOURCE_DIR}/dist/Changelog.cmake)\nread_changelog(${WORK_DIR}/bad.md r)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/bad.cmake RESULT_VARIABLE result ERROR_VARIABLE said)
if(result EQUAL 0 OR NOT said MATCHES "## 1.3.0")
    message(SEND_ERROR "an undated heading was taken (${result}): ${said}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
