#include "scenes/SceneTable.h"

#include <cstring>

#include "scenes/crypt/CryptScene.h"
#include "scenes/graveyard/GraveyardScene.h"
#include "scenes/witch/WitchHouseScene.h"

namespace {

template <class T>
std::unique_ptr<SceneModule> Make() {
    return std::make_unique<T>();
}

std::vector<SceneRow>& Rows() {
    static std::vector<SceneRow> rows = {
        {Scene::Crypt, 1, "crypt", "crypt", "Cr_ypt", "Scene03", "02_", Make<CryptScene>},
        {Scene::Graveyard, 2, "graveyard", "graveyard", "_Graveyard", "Scene01", "01_", Make<GraveyardScene>},
        {Scene::WitchHouse, 3, "witch-house", "witch's house", "_Witch's house", "Scene02", "03_",
         Make<WitchHouseScene>},
    };
    return rows;
}

}  // namespace

const std::vector<SceneRow>& SceneRows() { return Rows(); }

const SceneRow* FindScene(Scene id) {
    for (const SceneRow& row : Rows())
        if (row.id == id && id != Scene::Unchosen) return &row;
    return nullptr;
}

const SceneRow* FindSceneByFileNumber(std::int32_t fileNumber) {
    for (const SceneRow& row : Rows())
        if (row.fileNumber == fileNumber) return &row;
    return nullptr;
}

const SceneRow* FindSceneByOption(const char* option) {
    for (const SceneRow& row : Rows())
        if (std::strcmp(row.option, option) == 0) return &row;
    return nullptr;
}

std::int32_t FileNumberOf(Scene scene) {
    const SceneRow* row = FindScene(scene);
    return row != nullptr ? row->fileNumber : -1;
}

Scene SceneFromFileNumber(std::int32_t fileNumber) {
    const SceneRow* row = FindSceneByFileNumber(fileNumber);
    return row != nullptr ? row->id : Scene::Unchosen;
}

std::int32_t LastFileNumber() { return static_cast<std::int32_t>(Rows().size()); }

std::int32_t NextInTurn(std::int32_t last) { return last >= 1 && last < LastFileNumber() ? last + 1 : 1; }

std::string SceneOptionList() {
    std::string list;
    const std::vector<SceneRow>& rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) list += i + 1 == rows.size() ? " or " : ", ";
        list += rows[i].option;
    }
    return list;
}

ScopedSceneRow::ScopedSceneRow(const SceneRow& row) { Rows().push_back(row); }

ScopedSceneRow::~ScopedSceneRow() { Rows().pop_back(); }
