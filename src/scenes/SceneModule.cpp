#include "scenes/SceneModule.h"

std::unique_ptr<CBatFlock> SceneModule::MakeFlock(std::int32_t bats) const {
    return std::make_unique<CBatFlock>(bats, glm::vec3(0.0f));
}
