hm_fuzz_target(archive ${CMAKE_CURRENT_SOURCE_DIR}/archive_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/assets/ResourceArchive.cpp)
