# vistel_embed_version(target [FILE_VERSION a.b.c.d] [PRODUCT_VERSION a.b.c.d] [FLAGS n] [STRINGS Key=Value...])
# Embeds a version-info block (fixed information, translation 0407/04E4 and a
# string table) in `target`, in the section ".vistel_version" where the
# version reader finds it. The block is generated at build time.
# Without arguments the program's own entries are used.
set(VISTEL_VERSION_STRINGS
  "CompanyName=Norvell Software"
  "FileDescription=Vistel – Betrachter für Brindle®-Reportdateien"
  "FileVersion=1.1.0.13"
  "InternalName=vistel"
  "LegalCopyright=© Norvell Software"
  "OriginalFilename=vistel"
  "ProductName=Brindle® Vistel"
  "ProductVersion=1.0.0.0"
  "Comments=Reportbetrachter für Brindle®")

function(vistel_embed_version target)
  cmake_parse_arguments(V "" "FILE_VERSION;PRODUCT_VERSION;FLAGS" "STRINGS" ${ARGN})
  if(NOT V_FILE_VERSION)
    set(V_FILE_VERSION 1.1.0.13)
  endif()
  if(NOT V_STRINGS)
    set(V_STRINGS ${VISTEL_VERSION_STRINGS})
  endif()
  if(NOT V_PRODUCT_VERSION)
    set(V_PRODUCT_VERSION 1.0.0.0)
  endif()
  if(NOT V_FLAGS)
    set(V_FLAGS 0)
  endif()
  set(args --file-version ${V_FILE_VERSION} --product-version ${V_PRODUCT_VERSION} --translation 0407:04E4 --flags ${V_FLAGS})
  foreach(entry IN LISTS V_STRINGS)
    list(APPEND args --string "${entry}")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND vistel-version-gen ${out} ${args}
    DEPENDS vistel-version-gen
    COMMENT "Embedding the version-info block in ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
