# The application's engine: state, actions, jobs queue, update checks, opening apps.
# These files never draw; the views beside them in src/app are listed in cmake/gui.cmake.
set(ENGINE_SOURCES
  src/app/actions.cpp
  src/app/controls.cpp
  src/app/feed_check.cpp
  src/app/frame_steps.cpp
  src/app/job_queue.cpp
  src/app/launcher_app.cpp
  src/app/list_model.cpp
  src/app/menu_entries.cpp
  src/app/open_app.cpp
  src/app/updates.cpp)
