hm_fuzz_target(settings ${CMAKE_CURRENT_SOURCE_DIR}/settings_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/scenes/Settings.cpp
               ${PROJECT_SOURCE_DIR}/src/scenes/XmlDepth.cpp LIBS -ltinyxml)
