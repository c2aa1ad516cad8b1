# Run after JUCE has generated a resource table (cmake -DTABLE_SOURCE=<file> -P ...).
# The generated getNamedResourceOriginalFilename hands its argument straight to
# strcmp, so a null name is undefined behaviour; getNamedResource already treats a
# null name as unknown, and this makes the file-name lookup answer null the same way.

file(READ "${TABLE_SOURCE}" table_source)
set(unchecked "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(checked "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
string(FIND "${table_source}" "${unchecked}" found)
if(NOT found EQUAL -1)
    string(REPLACE "${unchecked}" "${checked}" table_source "${table_source}")
    file(WRITE "${TABLE_SOURCE}" "${table_source}")
endif()
