# Run after JUCE's helper has written the LV2 bundle's description (cmake -P, with BUNDLE set to
# the .lv2 folder). JUCE writes the maker's homepage and e-mail even when the project gives none,
# as empty IRIs (<>), and a reader resolves an empty IRI to the path of the file that holds it:
# hosts then show the bundle's own file as the maker's address. A property without an address is
# left out instead.
file(GLOB descriptions "${BUNDLE}/*.ttl")
foreach(ttl ${descriptions})
  file(READ "${ttl}" text)
  string(REGEX REPLACE "\n[ \t]*[A-Za-z]+:[A-Za-z]+ <> ;" "" cleaned "${text}")
  if(NOT cleaned STREQUAL text)
    file(WRITE "${ttl}" "${cleaned}")
  endif()
endforeach()
