# The views: files of src/app that draw, and the dialogs.
file(GLOB DIALOG_SOURCES CONFIGURE_DEPENDS src/dialogs/*.cpp)
set(VIEW_SOURCES
  ${DIALOG_SOURCES}
  src/app/buttons.cpp
  src/app/cards_view.cpp
  src/app/catalog_error_bar.cpp
  src/app/footer.cpp
  src/app/keyboard.cpp
  src/app/frame_update.cpp
  src/app/list_area.cpp
  src/app/table_view.cpp
  src/app/title_bar.cpp
  src/app/toasts.cpp
  src/app/window_edges.cpp)
list(TRANSFORM VIEW_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/ REGEX "^src/")
