// Stream stages: a converter's steps run over text that arrives in pieces.
//
// A stage owns a window of input units and writes into the window of the
// stage after it (or the stream's output window).  It runs a step only
// where the step sees exactly what it would see in the whole text: while
// at least kStepReach units are buffered past the step's position, or once
// the input is final (the window then ends in a terminator, as the whole
// text does).  What it holds back is therefore less than kStepReach units,
// plus whatever state its rule carries (the keyboard's dead consonants,
// the ANSI reader's virama, the Braille word and number state).
//
// A rule is a small struct:
//   using In = ...; using Out = ...;      the unit types
//   struct State { ... };                 carried from step to step
//   int32_t Step(const In* at, std::size_t available, Piece<Out>& piece,
//                State& state, Loss& loss) const;
//        one step at `at`, `available` units buffered there (the step never
//        reads past them, nor past kStepReach units); returns the units
//        consumed (at least 1)
//   void Finish(State& state, Piece<Out>& piece) const;
//        after the last step of a text: what the state still holds
// and may say more of itself (the traits below): kTwoChains (and
// kChains), kLossless, Copies or Maps (runs written without a step each),
// kReach (a step that reads further than kStepReach), kPieceUnits (pieces
// longer than kMaxPiece + 1 units), kGrowth (output units per input unit).
#ifndef TVR_CORE_STAGE_H
#define TVR_CORE_STAGE_H

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/step_loop.h"

namespace tvr {

// Most units any step reads from its position on.  The control-run copy
// reads 31; every other rule reads a table key and a few units after it,
// and no table key is longer than 8 units (a test checks every map).
constexpr std::size_t kStepReach = 40;

// A function the compiler is to inline: a lambda whose positions, passed
// by reference, then stay in registers.
#if defined(__GNUC__)
#define TVR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define TVR_ALWAYS_INLINE
#endif

// Units a window holds.
constexpr std::size_t kWindowUnits = 8192;

// Offsets a stage writes at once for a short piece's units.
constexpr std::size_t kOriginBlock = 4;

// What a stream has lost: characters that were dropped, replaced by "?" or
// by U+FFFD.  The first one's input offset and code point are kept: the
// one at the lowest offset, since the stages run a round each in turn, so
// that a stage may meet a loss before a later stage meets one earlier in
// the text (one found where another was is the earlier stage's: it took
// the text first).
struct LossLog {
  uint64_t count = 0;
  uint64_t firstAt = 0;
  uint32_t firstChar = 0;

  void Add(uint64_t at, uint32_t character) {
    if (count++ == 0 || at < firstAt) {
      firstAt = at;
      firstChar = character;
    }
  }
  // The losses of `later`, another log.
  void Append(const LossLog& later) {
    if (later.count == 0) return;
    if (count == 0 || later.firstAt < firstAt) firstAt = later.firstAt, firstChar = later.firstChar;
    count += later.count;
  }
};

// A step's view of the log: losses are recorded at the input offset the
// step's first unit came from.  A stage keeps one for a round and moves it
// to each step's position; the offset is looked up only for a loss.
class Loss {
 public:
  // Every loss at `at`.
  Loss(LossLog& log, uint64_t at) : log_(&log), base_(at) {}
  // The unit at index `p` (At) came from `origin[p]`, or where `origin` is
  // null from `base + p`.
  Loss(LossLog& log, const uint64_t* origin, uint64_t base) : log_(&log), origin_(origin), base_(base) {}
  void At(std::size_t p) { at_ = p; }
  void Add(uint32_t character) { log_->Add(origin_ != nullptr ? origin_[at_] : base_ + at_, character); }

 private:
  LossLog* log_;
  const uint64_t* origin_ = nullptr;
  uint64_t base_;
  std::size_t at_ = 0;
};

// Units waiting for a stage, each with the input offset it came from (where
// kept).
// [begin, end) is unread; data[end] is kept zero, the terminator a final
// step may meet.
template <class Unit>
class Window {
 public:
  // How a window keeps its units' input offsets.
  enum class Origins {
    kNone,     // not at all: the stream's output window
    kInARow,   // the stream's input window: unit i came from offset Base() + i
    kPerUnit,  // one offset per unit: the windows between stages
  };

  bool Allocate(Origins origins = Origins::kPerUnit) {
    own_.reset(new (std::nothrow) Unit[kWindowUnits + 1]);
    data_ = own_.get();
    capacity_ = kWindowUnits;
    const bool perUnit = origins == Origins::kPerUnit;
    origin_.reset(perUnit ? new (std::nothrow) uint64_t[kWindowUnits] : nullptr);
    base_ = 0;
    Clear();
    return data_ != nullptr && (origin_ != nullptr || !perUnit);
  }

  void Clear() {
    begin = end = 0;
    final = false;
    if (data_ != nullptr) data_[0] = 0;
  }

  // The stream's output window, empty: its writer writes straight into
  // `units` + 1 units at `at` (the caller's output) until Reclaim, the
  // last of them for the terminator.
  void Lend(Unit* at, std::size_t units) {
    assert(Unread() == 0 && origin_ == nullptr && units >= 1);
    data_ = at;
    capacity_ = units;
    begin = end = 0;
    data_[0] = 0;
  }
  // Back to its own units, empty; returns the units written at the lent
  // place.
  std::size_t Reclaim() {
    const std::size_t written = end;
    data_ = own_.get();
    capacity_ = kWindowUnits;
    begin = end = 0;
    data_[0] = 0;
    return written;
  }
  bool Lent() const { return data_ != own_.get(); }

  // Units the window holds at most.
  std::size_t Capacity() const { return capacity_; }

  // Room at the end, after moving the unread units to the front where
  // they are no more than the units taken since the last move: what is
  // moved is then paid for by what was taken, whatever the stage after
  // takes a round (one whose output a unit is large takes a little of a
  // full window at a time).  Otherwise the room may be short of a piece:
  // the writer waits, and the reader, with more than half a window to
  // read, takes it first.
  std::size_t Room() {
    if (begin > 0 && capacity_ - end < capacity_ / 2 && end - begin <= begin) {
      std::memmove(data_, data_ + begin, (end - begin) * sizeof(Unit));
      if (origin_ != nullptr) std::memmove(origin_.get(), origin_.get() + begin, (end - begin) * sizeof(uint64_t));
      base_ += begin;
      end -= begin;
      begin = 0;
      data_[end] = 0;
    }
    return capacity_ - end;
  }

  std::size_t Unread() const { return end - begin; }
  Unit* Data() { return data_; }
  uint64_t* Origin() { return origin_.get(); }  // null unless kPerUnit
  // From now on kNone.
  void ForgetOrigins() { origin_.reset(); }
  // kInARow: the offset of the unit at index 0.
  uint64_t Base() const { return base_; }
  // kInARow: the next unit appended comes from `offset`.
  void ContinueAt(uint64_t offset) { base_ = offset - end; }

  // Marks `n` units appended at `end` as written.
  void Commit(std::size_t n) {
    end += n;
    data_[end] = 0;
  }

  // Takes `n` units at `begin`.
  void Consume(std::size_t n) {
    begin += n;
    if (begin == end) base_ += end, begin = end = 0, data_[0] = 0;
  }

  std::size_t begin = 0;
  std::size_t end = 0;
  bool final = false;  // nothing more will be appended to this text

 private:
  std::unique_ptr<Unit[]> own_;
  Unit* data_ = nullptr;  // own_, or the units lent
  std::size_t capacity_ = kWindowUnits;
  std::unique_ptr<uint64_t[]> origin_;
  uint64_t base_ = 0;
};

// One stage of a stream, whatever its rule.
class Stage {
 public:
  virtual ~Stage() = default;
  // Runs steps while it can.  Returns whether anything moved.
  virtual bool Run(LossLog& lost) = 0;
  // Forgets the text in progress.
  virtual void Reset() = 0;
  // The last text's input is all converted and its end written.
  virtual bool Done() const = 0;
  // Whether the stage's rule never loses anything.
  virtual bool Lossless() const = 0;
  // No stage from this one on loses anything: its input window need not
  // keep offsets.
  virtual void ForgetOrigins() = 0;
};

// A rule whose State has `unitOffsets` (one per unit of the last piece)
// takes several characters in a step and says, for each unit it wrote, how
// many input units after the step's first its character began; every other
// rule's units all come from the step's first input unit.
template <class State, class = void>
struct HasUnitOffsets : std::false_type {};
template <class State>
struct HasUnitOffsets<State, decltype(void(std::declval<State&>().unitOffsets[0]))> : std::true_type {};

// A rule with `bool Copies(In unit) const` says where a unit is a step of
// its own that writes the unit itself, whatever follows and whatever the
// state: runs of such units are copied at once.
template <class Rule, class = void>
struct HasCopies : std::false_type {};
template <class Rule>
struct HasCopies<Rule, decltype(void(std::declval<const Rule&>().Copies(std::declval<typename Rule::In>())))>
    : std::true_type {};

// A rule with Copies may also say, with `std::size_t CopiedRun(const In*
// at, std::size_t n) const`, how many of the `n` units at `at` (at least
// the first) are such units, found faster than a unit at a time.
template <class Rule, class = void>
struct HasCopiedRun : std::false_type {};
template <class Rule>
struct HasCopiedRun<Rule, decltype(void(std::declval<const Rule&>().CopiedRun(
                              std::declval<const typename Rule::In*>(), std::size_t{})))> : std::true_type {};

// A rule with `int32_t Maps(In unit) const` says where a unit is a step of
// its own that writes one unit, Maps' result, whatever follows and whatever
// the state (negative where it is not): runs of such units are written at
// once.
template <class Rule, class = void>
struct HasMaps : std::false_type {};
template <class Rule>
struct HasMaps<Rule, decltype(void(std::declval<const Rule&>().Maps(std::declval<typename Rule::In>())))>
    : std::true_type {};

// A rule with `int32_t Alone(In unit, const Out*& units) const` says where
// a unit is a step of its own that writes the same piece whatever follows
// and whatever the state, and loses nothing: its length (0 where it is
// not), its units at `units`, padded to the rule's `kAlonePad` units.
// Runs of such units (ASCII text) are written a unit at a time, without
// the steps, each unit from its own input offset.
template <class Rule, class = void>
struct HasAlone : std::false_type {};
template <class Rule>
struct HasAlone<Rule, decltype(void(std::declval<const Rule&>().Alone(
                          std::declval<typename Rule::In>(), std::declval<const typename Rule::Out*&>())))>
    : std::true_type {};
// Output a unit, in sixteenths, from which a round of a rule with Alone
// runs goes as one chain with the runs rather than as two chains without
// (escapes of Latin letters make several units a unit).
constexpr std::size_t kAloneGrowth16 = 3 * 16;

// A rule with `int32_t Direct(const In* at, Out*& out, Loss& loss) const`
// takes the step at `at` as Step does, where its reach is buffered and
// room for a piece is free at `out`, writing its piece there (a fast
// path's padded piece: the units after it are written again by the next)
// and moving `out` past it; returns the units consumed.  A rule without
// state says it where its steps have a fast path: the stage's runs of
// kBatch steps take it, without a Piece between the step and the window.
template <class Rule, class = void>
struct HasDirect : std::false_type {};
template <class Rule>
struct HasDirect<Rule, decltype(void(std::declval<const Rule&>().Direct(std::declval<const typename Rule::In*>(),
                                                                        std::declval<typename Rule::Out*&>(),
                                                                        std::declval<Loss&>())))>
    : std::true_type {};

// A rule with `std::size_t Bulk(const In* at, std::size_t n, Out* out,
// std::size_t room, std::size_t& made, uint64_t* origins, uint64_t from)
// const` takes many steps' units at once where it can (the UTF-8 decoder:
// runs of well-formed text a block at a time; table readers and writers:
// runs of their table's steps): from `at`, `n` units buffered there, at
// most `room` units written at `out` (`made` of them kept; those after may
// have been written over), each unit's input offset at `origins` where
// that is not null (`from` the offset of `at`); returns the units taken, 0
// where it takes none there.  It loses nothing, carries no state, and
// takes only units whose steps see no further than they do.  After a call
// that took nothing, the rule's `kBulkRetry` units go by steps first.  A
// stage takes it where its input window keeps its offsets in a row or its
// output keeps none, in one chain.
template <class Rule, class = void>
struct HasBulk : std::false_type {};
template <class Rule>
struct HasBulk<Rule, decltype(void(std::declval<const Rule&>().Bulk(
                         std::declval<const typename Rule::In*>(), std::size_t{}, std::declval<typename Rule::Out*>(),
                         std::size_t{}, std::declval<std::size_t&>(), std::declval<uint64_t*>(), uint64_t{})))>
    : std::true_type {};
// Units a Bulk call wants buffered; the most units the steps take before
// Bulk is tried again.
constexpr std::size_t kBulkUnits = 128;
constexpr std::size_t kBulkWaitMost = 256;
// A Bulk call that takes fewer units than this counts as one that took
// nothing for when it is tried next.
constexpr std::size_t kBulkShort = 3;
template <class Rule, class = void>
struct BulkRetryOf : std::integral_constant<std::size_t, 1> {};
template <class Rule>
struct BulkRetryOf<Rule, decltype(void(Rule::kBulkRetry))> : std::integral_constant<std::size_t, Rule::kBulkRetry> {};

// A rule with `static constexpr bool kLossless = true` never reports a loss.
template <class Rule, class = void>
struct IsLossless : std::false_type {};
template <class Rule>
struct IsLossless<Rule, typename std::enable_if<Rule::kLossless>::type> : std::true_type {};

// A rule with `static constexpr bool kTwoChains = true` carries nothing
// from step to step in its State (and copies no runs): a round's steps may
// run as two chains side by side (StepStage::Run).
template <class Rule, class = void>
struct TakesTwoChains : std::false_type {};
template <class Rule>
struct TakesTwoChains<Rule, typename std::enable_if<Rule::kTwoChains>::type> : std::true_type {};

// An array of `n` elements, each `value`, for a type without a default
// (a Loss).
template <std::size_t n, class T, std::size_t... i>
std::array<T, n> FilledArray(const T& value, std::index_sequence<i...>) {
  return {{((void)i, value)...}};
}
template <std::size_t n, class T>
std::array<T, n> FilledArray(const T& value) {
  return FilledArray<n>(value, std::make_index_sequence<n>());
}

// A rule that takes two chains and says `static constexpr int kChains = 3`
// runs three where its output keeps no offsets (the Unicode reader: each
// step's table loads wait on the one before; with offsets to move as well,
// or for the writers, three measured no faster than two).
template <class Rule, class = void>
struct ChainsOf : std::integral_constant<int, 2> {};
template <class Rule>
struct ChainsOf<Rule, decltype(void(Rule::kChains))> : std::integral_constant<int, Rule::kChains> {};

// Units of input a chain takes at least, for two chains to be worth it.
constexpr std::size_t kMinChain = 256;
// Units after the middle of a round searched for the space the second
// chain starts from.
constexpr std::size_t kCutSearch = 512;
// Steps a chain takes between two looks at its bounds, where the input and
// the room hold that many steps' reach and pieces.
constexpr std::size_t kBatch = 8;

// A rule whose step looks further than kStepReach units (one that takes the
// step after its own where the two belong together) says how far with
// `static constexpr std::size_t kReach`.
template <class Rule, class = void>
struct ReachOf : std::integral_constant<std::size_t, kStepReach> {};
template <class Rule>
struct ReachOf<Rule, decltype(void(Rule::kReach))> : std::integral_constant<std::size_t, Rule::kReach> {};

// A rule whose pieces may be longer than kMaxPiece + 1 units (UTF-8 bytes
// of a UTF-16 piece) says how long with `static constexpr std::size_t
// kPieceUnits`.
template <class Rule, class = void>
struct PieceUnitsOf : std::integral_constant<std::size_t, kMaxPiece + 1> {};
template <class Rule>
struct PieceUnitsOf<Rule, decltype(void(Rule::kPieceUnits))>
    : std::integral_constant<std::size_t, Rule::kPieceUnits> {};

// The output units per input unit a chain is given room for: 2, or the
// rule's `static constexpr std::size_t kGrowth` (UTF-8 bytes of Malayalam
// letters, three for a code or two).
template <class Rule, class = void>
struct GrowthOf : std::integral_constant<std::size_t, 2> {};
template <class Rule>
struct GrowthOf<Rule, decltype(void(Rule::kGrowth))> : std::integral_constant<std::size_t, Rule::kGrowth> {};

template <class Rule>
class StepStage final : public Stage {
 public:
  using In = typename Rule::In;
  using Out = typename Rule::Out;
  using State = typename Rule::State;

  StepStage(const Rule& rule, State start, Window<Out>* out) : rule_(rule), start_(start), state_(start), out_(out) {}

  bool Allocate() { return in_.Allocate(); }
  Window<In>& Input() { return in_; }

  bool Run(LossLog& lost) override {
    constexpr std::size_t reach = ReachOf<Rule>::value;
    constexpr std::size_t pieceUnits = PieceUnitsOf<Rule>::value;
    static_assert(pieceUnits >= static_cast<std::size_t>(kMaxPiece) + 1 && pieceUnits < kWindowUnits / 16,
                  "a piece fits many times in a window");
    static_assert(reach >= kStepReach && reach < kWindowUnits / 16, "a step's reach fits many times in a window");
    bool moved = false;
    // The rounds, with the windows' offsets or without (as fixed when the
    // stream is made).
    const bool inOrigins = in_.Origin() != nullptr;
    const bool stopped = out_->Origin() == nullptr ? Rounds<false, false>(lost, moved)
                         : inOrigins                ? Rounds<true, true>(lost, moved)
                                                    : Rounds<false, true>(lost, moved);
    if (stopped) return moved;
    if (in_.final && in_.Unread() == 0 && !finished_) {
      if (out_->Room() < pieceUnits) return moved;
      Piece<Out> piece;
      piece.units = out_->Data() + out_->end;
      rule_.Finish(state_, piece);
      assert(piece.length >= 0 && piece.length <= kMaxPiece);
      if (uint64_t* o = out_->Origin())
        for (int32_t i = 0; i < piece.length; ++i) o[out_->end + i] = lastOrigin_;
      out_->Commit(static_cast<std::size_t>(piece.length));
      finished_ = true;
      out_->final = true;
      moved = true;
    }
    return moved;
  }

  // Runs rounds while the input has steps ready: `kInOrigins` where the
  // input window keeps an offset per unit, `kOutOrigins` where the output
  // window does.  Returns true where it stopped for want of output room.
  template <bool kInOrigins, bool kOutOrigins>
  bool Rounds(LossLog& lost, bool& moved) {
    constexpr std::size_t reach = ReachOf<Rule>::value;
    constexpr std::size_t pieceUnits = PieceUnitsOf<Rule>::value;
    // Each round runs steps from the input window into the output window
    // until either runs short, with the positions in locals (a store
    // through an 8-bit piece could alias the windows' fields), and commits
    // them once.
    for (;;) {
      const std::size_t begin = in_.begin, end = in_.end;
      // Steps start before `stop`: where the rule's reach is buffered past
      // them, or anywhere once the text is final.
      const std::size_t stop = in_.final ? end : end >= reach ? end - reach + 1 : 0;
      if (begin >= stop) break;
      // A piece is at most pieceUnits units (kMaxPiece + 1: the Braille
      // level indicator and kMaxPiece cells).
      if (out_->Room() < pieceUnits) return true;
      const In* const data = in_.Data();
      // The input's offsets: one per unit, or in a row from `base`.
      const uint64_t* const origin = in_.Origin();
      const uint64_t base = in_.Base();
      Out* const outBase = out_->Data();
      uint64_t* const outOrigin = out_->Origin();  // null unless kOutOrigins
      const std::size_t outStart = out_->end;
      const std::size_t outLimit = out_->Capacity() - pieceUnits + 1;  // `w` below it: room for a piece
      std::size_t pos = begin, w = outStart;
      // The rule, its state and the last step's offset in locals too, for
      // the same reason; the state and the offset go back with the commit.
      const Rule rule = rule_;
      State state = state_;
      uint64_t last = lastOrigin_;
      // Whether kBatch steps from `p`, writing at `o`, all start before
      // `pEnd` and `oEnd` (a step consumes at most `reach` units and writes
      // at most `pieceUnits`).
      auto batch = [](std::size_t p, std::size_t pEnd, std::size_t o, std::size_t oEnd) TVR_ALWAYS_INLINE {
        return pEnd - p > (kBatch - 1) * reach && oEnd - o > (kBatch - 1) * pieceUnits;
      };
      // The offsets of a step's `made` units at `o`, all from the step's
      // first unit at `p` (and the last step's, for Finish), only where the
      // output keeps them.
      auto offsets = [&](std::size_t p, std::size_t o, std::size_t made, uint64_t& last) TVR_ALWAYS_INLINE {
        if constexpr (kOutOrigins) {
          const uint64_t from = kInOrigins ? origin[p] : base + p;
          last = from;
          if (made <= kOriginBlock) {
            // A fixed block, whatever the piece's length (no branch on it):
            // the units past the piece are written again by the next.
            for (std::size_t i = 0; i < kOriginBlock; ++i) outOrigin[o + i] = from;
          } else {
            for (std::size_t i = 0; i < made; ++i) outOrigin[o + i] = from;
          }
        }
      };
      // One step at `p` writing at `o`, its losses in `log`.
      // Losses are looked up from the step's position only where there is one.
      Loss loss(lost, origin, base);
      auto step = [&](std::size_t& p, std::size_t& o, State& state, Loss& log, uint64_t& last) TVR_ALWAYS_INLINE {
        Piece<Out> piece;
        piece.units = outBase + o;
        piece.length = 0;
        log.At(p);
        const int32_t consumed = rule.Step(data + p, end - p, piece, state, log);
        // A step's piece, and the Braille level indicator that may precede it.
        assert(consumed >= 1 && piece.length >= 0 && static_cast<std::size_t>(piece.length) <= pieceUnits);
        const std::size_t made = static_cast<std::size_t>(piece.length);
        if constexpr (HasUnitOffsets<State>::value && kOutOrigins) {
          const uint64_t from = kInOrigins ? origin[p] : base + p;
          last = from;
          for (std::size_t i = 0; i < made; ++i) outOrigin[o + i] = from + state.unitOffsets[i];
        } else {
          offsets(p, o, made, last);
        }
        o += made;
        // A final step may count the units of an escape cut short by the end.
        const std::size_t n = static_cast<std::size_t>(consumed);
        p = n > end - p ? end : p + n;
      };
      // One step of a batch (its reach buffered, its room free): the rule's
      // Direct where it has one, else `step`.
      auto batchStep = [&](std::size_t& p, std::size_t& o, State& state, Loss& log, uint64_t& last) TVR_ALWAYS_INLINE {
        if constexpr (HasDirect<Rule>::value) {
          if constexpr (!IsLossless<Rule>::value) log.At(p);
          Out* const at = outBase + o;
          Out* out = at;
          const std::size_t n = static_cast<std::size_t>(rule.Direct(data + p, out, log));
          assert(n >= 1 && n <= reach && out >= at && static_cast<std::size_t>(out - at) <= pieceUnits);
          const std::size_t made = static_cast<std::size_t>(out - at);
          offsets(p, o, made, last);
          o += made;
          p += n;
        } else {
          step(p, o, state, log, last);
        }
      };
      if constexpr (TakesTwoChains<Rule>::value && !HasMaps<Rule>::value && !HasBulk<Rule>::value) {
        // Chains side by side (ChainsOf: two, or the rule's kChains): each
        // but the last from its start to the next one's, a space, into room
        // for GrowthOf units a unit; the last from its start into the rest
        // of the room.  A chain's steps are the one pass's steps if the
        // chain before it is and ends right at its start (no state goes
        // from step to step); otherwise its work is dropped.  Its losses
        // wait in a log of their own until then.  The last runs until its
        // input or its room ends: the cuts follow the output a unit of the
        // last round made (growth16_), so that the chains take about as
        // many steps, side by side, and few run alone.
        constexpr std::size_t growth = GrowthOf<Rule>::value;
        const std::size_t room = outLimit - w;
        // Runs a round as `chains` chains where it can; returns whether it did.
        auto chained = [&](auto chains) TVR_ALWAYS_INLINE {
          constexpr int kChains = decltype(chains)::value;
          const std::size_t share =
              std::min((stop - pos) / kChains, 16 * room / ((kChains - 1) * 16 * growth + growth16_));
          // The spaces are looked for a little way only: a text without
          // spaces runs as one chain rather than being scanned each round;
          // so does a round that goes by Alone runs.
          const bool runs = HasAlone<Rule>::value && growth16_ >= kAloneGrowth16;
          std::size_t from[kChains + 1];  // where each chain starts; from[kChains] = stop
          std::size_t at[kChains];        // where each chain writes from
          from[0] = pos;
          from[kChains] = stop;
          at[0] = w;
          bool cuts = share >= kMinChain;
          #pragma GCC unroll 4
          for (int k = 1; k < kChains; ++k) {
            std::size_t cut = from[k - 1] + share;
            const std::size_t searchEnd = runs ? cut : std::min(stop, cut + kCutSearch);
            while (cut < searchEnd && data[cut] != static_cast<In>(' ')) ++cut;
            cuts = cuts && cut < searchEnd;
            from[k] = cut;
            at[k] = at[k - 1] + growth * (cut - from[k - 1]) + pieceUnits;
          }
          if (cuts && at[kChains - 1] + kMinChain < outLimit) {
            // Each chain's position, output and state; the first's are the
            // round's own.
            std::size_t p[kChains], o[kChains], limit[kChains];
            State states[kChains];
            LossLog later[kChains];
            auto logs = FilledArray<kChains>(loss);
            uint64_t lasts[kChains];
            #pragma GCC unroll 4
            for (int k = 0; k < kChains; ++k) {
              p[k] = from[k];
              o[k] = at[k];
              limit[k] = k + 1 < kChains ? at[k + 1] - pieceUnits + 1 : outLimit;
              states[k] = state;
              if (k > 0) logs[k] = Loss(later[k], origin, base);
              lasts[k] = k == 0 ? last : 0;
            }
            auto going = [&](int k) TVR_ALWAYS_INLINE { return p[k] < from[k + 1] && o[k] < limit[k]; };
            auto all = [&](auto test) TVR_ALWAYS_INLINE {
              bool ok = true;
              #pragma GCC unroll 4
              for (int k = 0; k < kChains; ++k) ok = ok && test(k);
              return ok;
            };
            while (all(going)) {
              if (all([&](int k) TVR_ALWAYS_INLINE { return batch(p[k], from[k + 1], o[k], limit[k]); })) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                  #pragma GCC unroll 4
                  for (int k = 0; k < kChains; ++k) batchStep(p[k], o[k], states[k], logs[k], lasts[k]);
                }
                continue;
              }
              #pragma GCC unroll 4
              for (int k = 0; k < kChains; ++k) step(p[k], o[k], states[k], logs[k], lasts[k]);
            }
            // Each chain then alone, while the one before it ended at its start.
            while (going(0)) step(p[0], o[0], states[0], logs[0], lasts[0]);
            pos = p[0];
            w = o[0];
            last = lasts[0];
            for (int k = 1; k < kChains && pos == from[k]; ++k) {
              while (going(k)) step(p[k], o[k], states[k], logs[k], lasts[k]);
              std::memmove(outBase + w, outBase + at[k], (o[k] - at[k]) * sizeof(Out));
              if constexpr (kOutOrigins) std::memmove(outOrigin + w, outOrigin + at[k], (o[k] - at[k]) * sizeof(uint64_t));
              lost.Append(later[k]);
              if (p[k] > from[k]) last = lasts[k];
              pos = p[k];
              w += o[k] - at[k];
            }
            Grew(pos - begin, w - outStart);
            state_ = states[0];
            lastOrigin_ = last;
            out_->Commit(w - outStart);
            in_.Consume(pos - begin);
            moved = true;
            return true;
          }
          return false;
        };
        // Three chains where the rule runs them and its output keeps no
        // offsets (ChainsOf); two otherwise.
        bool roundDone;
        if constexpr (ChainsOf<Rule>::value == 3 && !kOutOrigins) {
          roundDone = chained(std::integral_constant<int, 3>());
        } else {
          roundDone = chained(std::integral_constant<int, 2>());
        }
        if (roundDone) continue;
      }
      // After a run of `k` units that are their own pieces, each from itself.
      auto ran = [&](std::size_t k) TVR_ALWAYS_INLINE {
        if constexpr (kOutOrigins) {
          if constexpr (kInOrigins)
            std::memcpy(outOrigin + w, origin + pos, k * sizeof(uint64_t));
          else
            for (std::size_t i = 0; i < k; ++i) outOrigin[w + i] = base + pos + i;
        }
        if constexpr (kOutOrigins) last = kInOrigins ? origin[pos + k - 1] : base + pos + k - 1;
        pos += k;
        w += k;
      };
      // Where Bulk is tried next, and how far on after a try that takes
      // nothing or little: the rule's kBulkRetry, twice as far after each
      // such try in a row (text that Bulk never takes, or takes a unit or
      // two at a time, goes by steps).
      std::size_t bulkFrom = pos, bulkWait = BulkRetryOf<Rule>::value;
      while (pos < stop && w < outLimit) {
        if constexpr (HasBulk<Rule>::value && !(kInOrigins && kOutOrigins)) {
          if (pos >= bulkFrom && end - pos >= kBulkUnits) {
            std::size_t made = 0;
            const std::size_t k = rule.Bulk(data + pos, end - pos, outBase + w, out_->Capacity() - w, made,
                                            kOutOrigins ? outOrigin + w : nullptr, base + pos);
            if (k > 0) {
              if constexpr (kOutOrigins) {
                if (made > 0) last = outOrigin[w + made - 1];
              }
              pos += k;
              w += made;
              if (k >= kBulkShort) {
                bulkWait = BulkRetryOf<Rule>::value;
              } else {
                bulkFrom = pos + bulkWait;
                bulkWait = std::min(2 * bulkWait, kBulkWaitMost);
              }
              continue;
            }
            bulkFrom = pos + bulkWait;
            const bool next = bulkWait == 1;
            bulkWait = std::min(2 * bulkWait, kBulkWaitMost);
            // Where the next try is at the next unit, one step gets there.
            if (next) {
              step(pos, w, state, loss, last);
              continue;
            }
          }
        }
        if constexpr (HasAlone<Rule>::value) {
          // Two units read alone start a run (a lone space is left to the
          // steps); data[pos + 1] is the terminator at the end.
          const Out* units;
          if (rule.Alone(data[pos], units) > 0 && rule.Alone(data[pos + 1], units) > 0) {
            static_assert(Rule::kAlonePad <= pieceUnits, "a padded piece fits where a piece does");
            std::size_t k = 0;
            for (; pos + k < stop && w < outLimit; ++k) {
              const int32_t length = rule.Alone(data[pos + k], units);
              if (length == 0) break;
              std::memcpy(outBase + w, units, Rule::kAlonePad * sizeof(Out));  // room for it
              if constexpr (kOutOrigins) {
                last = kInOrigins ? origin[pos + k] : base + pos + k;
                for (std::size_t i = 0; i < Rule::kAlonePad; ++i) outOrigin[w + i] = last;
              }
              w += static_cast<std::size_t>(length);
            }
            pos += k;
            continue;
          }
        }
        if constexpr (!HasCopies<Rule>::value && !HasMaps<Rule>::value) {
          if (batch(pos, stop, w, outLimit)) {
            for (std::size_t i = 0; i < kBatch; ++i) batchStep(pos, w, state, loss, last);
            continue;
          }
        }
        if constexpr (HasCopies<Rule>::value) {
          if (rule.Copies(data[pos])) {
            const std::size_t limit = std::min(stop - pos, outLimit - w);
            std::size_t k = 1;
            if constexpr (HasCopiedRun<Rule>::value)
              k = rule.CopiedRun(data + pos, limit);
            else
              while (k < limit && rule.Copies(data[pos + k])) ++k;
            if constexpr (HasCopiedRun<Rule>::value && std::is_same<In, Out>::value)
              std::memcpy(outBase + w, data + pos, k * sizeof(Out));  // long runs
            else
              for (std::size_t i = 0; i < k; ++i) outBase[w + i] = static_cast<Out>(data[pos + i]);
            ran(k);
            continue;
          }
        }
        if constexpr (HasMaps<Rule>::value) {
          if (rule.Maps(data[pos]) >= 0) {
            const std::size_t limit = std::min(stop - pos, outLimit - w);
            std::size_t k = 0;
            for (; k < limit; ++k) {
              const int32_t unit = rule.Maps(data[pos + k]);
              if (unit < 0) break;
              outBase[w + k] = static_cast<Out>(unit);
            }
            ran(k);
            continue;
          }
        }
        step(pos, w, state, loss, last);
      }
      Grew(pos - begin, w - outStart);
      state_ = state;
      lastOrigin_ = last;
      out_->Commit(w - outStart);
      in_.Consume(pos - begin);
      moved = true;
    }
    return false;
  }

  void Reset() override {
    in_.Clear();
    state_ = start_;
    finished_ = false;
    lastOrigin_ = 0;
    growth16_ = 16 * GrowthOf<Rule>::value;
  }

  bool Done() const override { return finished_; }
  bool Lossless() const override { return IsLossless<Rule>::value; }
  void ForgetOrigins() override { in_.ForgetOrigins(); }

 private:
  const Rule rule_;
  const State start_;
  State state_;
  Window<In> in_;
  Window<Out>* out_;
  bool finished_ = false;
  uint64_t lastOrigin_ = 0;
  // Output units a round made per input unit it took, in sixteenths (at
  // least one, at most eight units), for the next round's cut.
  std::size_t growth16_ = 16 * GrowthOf<Rule>::value;
  void Grew(std::size_t taken, std::size_t made) {
    if (taken >= kMinChain) growth16_ = std::min<std::size_t>(std::max<std::size_t>(16 * made / taken, 1), 16 * 8);
  }
};

}  // namespace tvr

#endif  // TVR_CORE_STAGE_H
