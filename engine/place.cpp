// The placers, made once for the emitters there are.
#include "place.h"

namespace sprite_font_detail {

template class Placer<QuadWriter>;
template class Placer<GameEmitter<QuadWriter>>;
template class Placer<AnyEmitter>;
template class GameEmitter<QuadWriter>;
template class GameEmitter<AnyEmitter>;

}  // namespace sprite_font_detail
