# The reader and the scenes' table are fuzzed; the scenes the table makes come
# from the logic library as it is built, uninstrumented.
hm_fuzz_target(settings ${CMAKE_CURRENT_SOURCE_DIR}/settings_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/scenes/Settings.cpp
               ${PROJECT_SOURCE_DIR}/src/scenes/XmlDepth.cpp ${PROJECT_SOURCE_DIR}/src/scenes/SceneTable.cpp
               LIBS $<TARGET_FILE:hollowmere_logic> -ltinyxml -lIL -lvorbisfile -lz
               DEPENDS hollowmere_logic)
