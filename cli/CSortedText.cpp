#include "cli/CSortedText.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <latch>
#include <new>
#include <thread>

#include "scan/CFindingsText.h"
#include "scan/CScanOptions.h"

namespace {

// Fewer entries than this a part are laid out by one thread.
const size_t LEAST_PER_PART = 16384;
// Parts a thread lays out, one after another: the first are written while
// the later are laid out, and a written part's room serves a later one.
const size_t PARTS_PER_THREAD = 4;
// Entries sampled a part to pick the ranges.
const size_t SAMPLES_PER_PART = 64;
// Types whose numbers a store keeps, so a thread seldom takes the lock.
const size_t KEPT_GROUPS = 16;
// The first block of a store's paths, and the largest: a thread that finds
// little takes little, one that finds much takes few blocks.
const size_t FIRST_BLOCK = 4096;
const size_t LARGEST_BLOCK = 1 << 20;
// Entries the first block of a store holds, and every other: a grown array
// would be copied and its pages touched anew at every step; each block is a
// run of the merge.
const size_t FIRST_ENTRIES = 1024;
const size_t ENTRY_BLOCK = 32768;
// Blocks this large are mapped on their own; smaller ones, which a walk that
// names many folders makes for each thread of each, come from the allocator.
const size_t LEAST_MAPPED = 1 << 20;
// How far ahead of the merge a run's next paths are fetched: the merge
// reads them in an order no cache foresees.
const size_t FETCH_AHEAD = 8;

// Runs work(0 .. count-1), each on a thread of its own (the first on this one).
void Together(size_t count, const std::function<void(size_t)>& work)
{
	// Returns only when all the work is done, so work may hold references to the caller's locals.
	std::vector<std::thread> helpers;
	for (size_t i = 1; i < count; i++)
		helpers.emplace_back(work, i);
	if (count > 0)
		work(0);
	for (std::thread& helper : helpers)
		helper.join();
}

// A block of a store. A large one is mapped from the system on its own, so
// one thread can give it back while others give back theirs: in the
// allocator's heaps it would stay to the exit, where the kernel frees a
// million findings' pages on one thread.
class CBlock {
public:
	explicit CBlock(size_t bytes)
		: mSize(bytes),
		mAddress(bytes >= LEAST_MAPPED ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
			MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : ::operator new(bytes))
	{
		if (mAddress == MAP_FAILED)
			throw std::bad_alloc();
	}
	~CBlock()
	{
		if (Mapped())
			munmap(mAddress, mSize);
		else
			::operator delete(mAddress);
	}
	CBlock(const CBlock&) = delete;
	CBlock& operator=(const CBlock&) = delete;

	template<typename T> T* As() const { return static_cast<T*>(mAddress); }
	// The pages of a mapped block back to the system; what it held is gone.
	void GiveBack()
	{
		if (Mapped())
			madvise(mAddress, mSize, MADV_DONTNEED);
	}

private:
	bool Mapped() const { return mSize >= LEAST_MAPPED; }

	const size_t mSize;
	void* const mAddress;
};

// Which store the calling thread adds to, and for which text.
struct TOwnStore {
	uint64_t text = 0;
	void* store = nullptr;
};
thread_local TOwnStore tOwnStore;
std::atomic<uint64_t> GTexts{0};

}  // namespace

class CSortedText::CStore {
public:
	// A copy of the path that stays where it is.
	const char* Keep(const char* path, size_t length)
	{
		if (length > mLeft) {
			mBlockSize = std::min(mBlockSize * 2, LARGEST_BLOCK);
			const size_t size = std::max(mBlockSize, length);
			mBlocks.push_back(std::make_unique<CBlock>(size));
			mFree = mBlocks.back()->As<char>();
			mLeft = size;
		}
		char* kept = mFree;
		std::memcpy(kept, path, length);
		mFree += length;
		mLeft -= length;
		return kept;
	}

	// The type's number, from the types this thread met last or from the text.
	uint32_t Group(const char* type, CSortedText* text)
	{
		const std::string_view wanted(type);
		for (const auto& [known, group] : mGroups) {
			if (*known == wanted)
				return group;
		}
		const std::pair<const std::string*, uint32_t> kept = text->GroupOf(type);
		if (mGroups.size() < KEPT_GROUPS)
			mGroups.push_back(kept);
		else {
			mGroups[mNextGroup] = kept;
			mNextGroup = (mNextGroup + 1) % KEPT_GROUPS;
		}
		return kept.second;
	}

	// An entry keyed from offset.
	void Push(const TEntry& entry, size_t offset)
	{
		if (mEntries.empty() || mEntries.back().count == mEntries.back().capacity) {
			const size_t capacity = mEntries.empty() ? FIRST_ENTRIES : ENTRY_BLOCK;
			mEntries.push_back({std::make_unique<CBlock>(capacity * sizeof(TEntry)), capacity, 0,
				offset, offset});
		}
		TBlock& block = mEntries.back();
		block.entries->As<TEntry>()[block.count++] = entry;
		block.lowest = std::min(block.lowest, offset);
		block.highest = std::max(block.highest, offset);
	}

	size_t Count() const
	{
		size_t count = 0;
		for (const TBlock& block : mEntries)
			count += block.count;
		return count;
	}

	// Each block's entries as a run, and whether all were keyed from offset.
	void AddRuns(std::vector<TRun>* runs, std::vector<bool>* keyed, size_t offset) const
	{
		for (const TBlock& block : mEntries) {
			TEntry* first = block.entries->As<TEntry>();
			runs->emplace_back(first, first + block.count);
			keyed->push_back(block.lowest == offset && block.highest == offset);
		}
	}

	// Gives back the share-th of every shares of its blocks, counted on from first.
	void GiveBack(size_t share, size_t shares, size_t* first)
	{
		auto giveBack = [&](CBlock* block) {
			if ((*first)++ % shares == share)
				block->GiveBack();
		};
		for (TBlock& block : mEntries)
			giveBack(block.entries.get());
		for (std::unique_ptr<CBlock>& block : mBlocks)
			giveBack(block.get());
	}

private:
	struct TBlock {
		std::unique_ptr<CBlock> entries;
		size_t capacity;
		size_t count;
		// The least and the greatest offset its entries were keyed from.
		size_t lowest;
		size_t highest;
	};

	std::vector<TBlock> mEntries;
	std::vector<std::unique_ptr<CBlock>> mBlocks;
	char* mFree = nullptr;
	size_t mLeft = 0;
	size_t mBlockSize = FIRST_BLOCK / 2;
	std::vector<std::pair<const std::string*, uint32_t>> mGroups;
	size_t mNextGroup = 0;
};

CSortedText::CSortedText()
	: mId(++GTexts)
{
}

CSortedText::~CSortedText() = default;

CSortedText::CStore* CSortedText::OwnStore(const char* path)
{
	if (tOwnStore.text == mId)
		return static_cast<CStore*>(tOwnStore.store);
	std::lock_guard<std::mutex> guard(mLock);
	if (mStores.empty()) {
		mReference = path;
		mShared = mReference.size();
	}
	mStores.push_back(std::make_unique<CStore>());
	tOwnStore = {mId, mStores.back().get()};
	return mStores.back().get();
}

std::pair<const std::string*, uint32_t> CSortedText::GroupOf(const char* type)
{
	std::lock_guard<std::mutex> guard(mLock);
	auto found = mGroups.find(std::string_view(type));
	if (found == mGroups.end()) {
		found = mGroups.emplace(type, uint32_t(mTypes.size())).first;
		mTypes.push_back(&found->first);
	}
	return {&found->first, found->second};
}

// The reference is set before any store is made and never changes; the
// shared length only ever shrinks.
size_t CSortedText::Shared(const char* path, size_t length)
{
	size_t shared = mShared.load(std::memory_order_relaxed);
	if (length >= shared && std::memcmp(path, mReference.data(), shared) == 0)
		return shared;
	const size_t most = std::min(shared, length);
	size_t same = 0;
	while (same < most && path[same] == mReference[same])
		same++;
	if (same == shared)
		return shared;
	while (same < shared && !mShared.compare_exchange_weak(shared, same,
			std::memory_order_relaxed)) {
	}
	return same;
}

void CSortedText::Add(const char* type, const char* path)
{
	CStore* store = OwnStore(path);
	const size_t length = std::strlen(path);
	const size_t offset = Shared(path, length);
	TEntry entry{0, 0, store->Keep(path, length), store->Group(type, this), uint32_t(length)};
	SetKeys(&entry, offset);
	store->Push(entry, offset);
}

size_t CSortedText::TypeCount() const
{
	std::lock_guard<std::mutex> guard(mLock);
	return mGroups.size();
}

// Byte order: the keys hold the bytes after the shared prefix, a short
// path's padded with zeros (which no path holds); equal keys, the rest.
bool CSortedText::Less(const TEntry& a, const TEntry& b) const
{
	if (a.group != b.group)
		return a.group < b.group;
	if (a.key != b.key)
		return a.key < b.key;
	if (a.key2 != b.key2)
		return a.key2 < b.key2;
	const size_t both = std::min(a.length, b.length);
	const size_t shared = mShared.load(std::memory_order_relaxed);
	const int order = std::memcmp(a.path + shared, b.path + shared, both - shared);
	return order != 0 ? order < 0 : a.length < b.length;
}

void CSortedText::SetKeys(TEntry* entry, size_t offset)
{
	const unsigned char* path = reinterpret_cast<const unsigned char*>(entry->path);
	entry->key = 0;
	entry->key2 = 0;
	for (size_t b = 0; b < 8; b++) {
		const size_t at = offset + b;
		entry->key = entry->key << 8 | (at < entry->length ? path[at] : 0);
		entry->key2 = entry->key2 << 8 | (at + 8 < entry->length ? path[at + 8] : 0);
	}
}

void CSortedText::Sort(const TRun& run, bool keyed, const std::vector<uint32_t>& rank) const
{
	const size_t shared = mShared.load(std::memory_order_relaxed);
	for (TEntry* entry = run.first; entry != run.second; ++entry) {
		// Keyed before the shared prefix was known.
		if (!keyed)
			SetKeys(entry, shared);
		entry->group = rank[entry->group];
	}
	std::sort(run.first, run.second,
		[this](const TEntry& a, const TEntry& b) { return Less(a, b); });
}

// The runs need not be sorted yet: the sample is taken as it would be sorted.
std::vector<CSortedText::TEntry> CSortedText::Bounds(const std::vector<TRun>& runs, size_t total,
	size_t parts, const std::vector<uint32_t>& rank) const
{
	const size_t shared = mShared.load(std::memory_order_relaxed);
	std::vector<TEntry> sample;
	const size_t samples = parts * SAMPLES_PER_PART;
	size_t run = 0, before = 0;
	for (size_t i = 0; i < samples && parts > 1; i++) {
		const size_t at = i * total / samples;
		while (at >= before + size_t(runs[run].second - runs[run].first)) {
			before += size_t(runs[run].second - runs[run].first);
			run++;
		}
		sample.push_back(runs[run].first[at - before]);
		sample.back().group = rank[sample.back().group];
		SetKeys(&sample.back(), shared);
	}
	std::sort(sample.begin(), sample.end(),
		[this](const TEntry& a, const TEntry& b) { return Less(a, b); });
	std::vector<TEntry> bounds;
	for (size_t p = 1; p < parts; p++)
		bounds.push_back(sample[p * SAMPLES_PER_PART]);
	return bounds;
}

void CSortedText::Lay(const std::vector<TRun>& all, const TEntry* from, const TEntry* to,
	TPart* part) const
{
	auto less = [this](const TEntry& a, const TEntry& b) { return Less(a, b); };
	// Each run's entries inside the part: from "from" on, before "to".
	typedef std::pair<const TEntry*, const TEntry*> TRange;
	std::vector<TRange> runs;
	size_t bytes = 0;
	for (const TRun& run : all) {
		const TEntry* begin = run.first;
		const TEntry* end = run.second;
		if (from != nullptr)
			begin = std::lower_bound(begin, end, *from, less);
		if (to != nullptr)
			end = std::lower_bound(begin, end, *to, less);
		for (const TEntry* entry = begin; entry != end; ++entry)
			bytes += entry->length + 1;
		if (begin != end)
			runs.emplace_back(begin, end);
	}
	part->text.clear();
	part->empty = true;
	part->text.reserve(bytes);
	// A heap of the runs by their next entry, the least on top.
	auto later = [this](const TRange& a, const TRange& b) { return Less(*b.first, *a.first); };
	std::make_heap(runs.begin(), runs.end(), later);
	CFindingsText text(&part->text, CFindingsText::CONTINUES_TEXT);
	while (!runs.empty()) {
		std::pop_heap(runs.begin(), runs.end(), later);
		TRange& run = runs.back();
		const TEntry* entry = run.first++;
		if (run.second - entry > ptrdiff_t(FETCH_AHEAD))
			__builtin_prefetch(entry[FETCH_AHEAD].path);
		if (part->empty)
			part->firstGroup = entry->group;
		else if (entry->group != part->lastGroup)
			text.Group(*mTypes[entry->group]);
		text.Row(std::string_view(entry->path, entry->length));
		part->empty = false;
		part->lastGroup = entry->group;
		if (run.first == run.second)
			runs.pop_back();
		else
			std::push_heap(runs.begin(), runs.end(), later);
	}
}

// The walk is over and its threads are gone: the machine is the text's. The
// types are numbered in byte order and the ranges picked, then the runs are
// sorted and the parts laid out by the same threads (all runs sorted before
// any part); this one writes the parts in order as they are ready (laying
// out one itself while it waits) and hands their room on, and once all are
// laid out the others give the stores' room back.
void CSortedText::Write(FILE* out)
{
	size_t total = 0;
	std::vector<TRun> runs;
	std::vector<bool> keyed;
	for (const std::unique_ptr<CStore>& store : mStores) {
		total += store->Count();
		store->AddRuns(&runs, &keyed, mShared.load(std::memory_order_relaxed));
	}
	if (total == 0)
		return;
	std::vector<uint32_t> rank(mTypes.size());
	std::vector<const std::string*> byName;
	for (const auto& group : mGroups) {
		rank[group.second] = uint32_t(byName.size());
		byName.push_back(&group.first);
	}
	const size_t threads = size_t(CScanOptions::MachineThreads());
	const size_t count = std::clamp<size_t>(total / LEAST_PER_PART, 1,
		threads * PARTS_PER_THREAD);
	const std::vector<TEntry> bounds = Bounds(runs, total, count, rank);
	mTypes = byName;
	std::vector<TPart> parts(count);
	std::vector<bool> laid(count, false);
	std::vector<std::string> spare;
	std::mutex lock;
	std::condition_variable ready;
	std::atomic<size_t> nextRun{0}, nextPart{0};
	// Lays out the next part not yet taken; false when none is left.
	auto layNext = [&]() {
		const size_t p = nextPart++;
		if (p >= count)
			return false;
		{
			std::lock_guard<std::mutex> guard(lock);
			if (!spare.empty()) {
				parts[p].text = std::move(spare.back());
				spare.pop_back();
			}
		}
		Lay(runs, p > 0 ? &bounds[p - 1] : nullptr, p + 1 < count ? &bounds[p] : nullptr,
			&parts[p]);
		{
			std::lock_guard<std::mutex> guard(lock);
			laid[p] = true;
		}
		ready.notify_all();
		return true;
	};
	std::latch sorted{std::ptrdiff_t(threads)}, laidOut{std::ptrdiff_t(threads)};
	Together(threads, [&](size_t share) {
		for (size_t r; (r = nextRun++) < runs.size();)
			Sort(runs[r], keyed[r], rank);
		sorted.arrive_and_wait();
		if (share > 0) {
			while (layNext()) {
			}
			laidOut.arrive_and_wait();
			size_t first = 0;
			for (const std::unique_ptr<CStore>& store : mStores)
				store->GiveBack(share - 1, threads - 1, &first);
			return;
		}
		bool opened = false, arrived = false;
		uint32_t lastGroup = 0;
		for (TPart& part : parts) {
			const size_t p = size_t(&part - parts.data());
			std::unique_lock<std::mutex> waiting(lock);
			while (!laid[p]) {
				waiting.unlock();
				const bool more = layNext();
				waiting.lock();
				if (!more)
					ready.wait(waiting, [&] { return bool(laid[p]); });
			}
			waiting.unlock();
			// Nothing is left to lay out: the others may give the room back.
			if (!arrived && nextPart >= count) {
				laidOut.count_down();
				arrived = true;
			}
			if (part.empty)
				continue;
			if (!opened || lastGroup != part.firstGroup) {
				std::string heading;
				CFindingsText(&heading, !opened ? CFindingsText::OPENS_TEXT
					: CFindingsText::CONTINUES_TEXT).Group(*mTypes[part.firstGroup]);
				std::fwrite(heading.data(), 1, heading.size(), out);
			}
			std::fwrite(part.text.data(), 1, part.text.size(), out);
			opened = true;
			lastGroup = part.lastGroup;
			waiting.lock();
			spare.push_back(std::move(part.text));
		}
		if (!arrived)
			laidOut.count_down();
	});
}
