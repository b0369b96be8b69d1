hm_fuzz_target(texture ${CMAKE_CURRENT_SOURCE_DIR}/texture_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/graphics/DdsCheck.cpp
               ${PROJECT_SOURCE_DIR}/src/graphics/ImageCheck.cpp LIBS -lIL)
