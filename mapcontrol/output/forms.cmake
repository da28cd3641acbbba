# The thin forms over the output models, the Qt printer and the Qt Yes/No box (widgets).
add_library(fenmap_output_forms STATIC
  qtoutputprompts.h qtoutputprompts.cpp
  print/frmprint.h print/frmprint.cpp
  export/frmexportmap.h export/frmexportmap.cpp
  identify/frmidentify.h identify/frmidentify.cpp
  symbology/frmlayersymbol.h symbology/frmlayersymbol.cpp
)
set_target_properties(fenmap_output_forms PROPERTIES AUTOMOC ON)
target_link_libraries(fenmap_output_forms PUBLIC fenmap_output Qt6::Widgets Qt6::PrintSupport)
