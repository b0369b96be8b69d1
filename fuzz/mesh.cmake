set(HM_MESH_SOURCES
  ${PROJECT_SOURCE_DIR}/src/graphics/XFileTokens.cpp
  ${PROJECT_SOURCE_DIR}/src/graphics/XFileReader.cpp
  ${PROJECT_SOURCE_DIR}/src/graphics/XFileNodes.cpp
  ${PROJECT_SOURCE_DIR}/src/graphics/MeshObject.cpp)
hm_fuzz_target(mesh ${CMAKE_CURRENT_SOURCE_DIR}/mesh_fuzz.cpp ${HM_MESH_SOURCES} LIBS -lz)
