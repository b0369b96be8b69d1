// The night's own events, which no input starts: the thunder with what
// comes with it, the wind and the animal calls. The exit's events end the
// run; whatever else comes due is the chosen scene's.
#include "scenes/Random.h"
#include "scenes/SaverApp.h"

void CSaverApp::OnEvent(std::int32_t id, std::int32_t) {
    switch (id) {
    case ThunderCycle: {
        const double cycle = (Rand() % 10 + 20) * 800.0;
        Schedule(ThunderCycle, cycle);
        if (Remaining(Apparition) < 0 && Rand() % 10 > 4) Schedule(Apparition, 1000);
        if (Remaining(Walker) < 0 && Rand() % 10 > 3) {
            Schedule(Walker, cycle);
            sounds.walker.Play(0.8f);
        }
        Schedule(ThunderClap, 1000);
        break;
    }
    case ExitFade:
        RequestClose();
        break;
    case ExitDelay:
        Schedule(ExitFade, 2500);
        break;
    case ThunderClap:
        sounds.thunder[Rand() % 3].Play(0.8f);
        break;
    case Wind:
        sounds.wind.Play(0.8f);
        Schedule(Wind, (Rand() % 10) * 1000 + 10000);
        break;
    case AnimalCall:
        sounds.animal[Rand() % 5].Play(0.8f);
        Schedule(AnimalCall, (Rand() % 5) * 1000 + 15000);
        break;
    default:
        if (scene) scene->OnEvent(*this, id);
        break;
    }
}
