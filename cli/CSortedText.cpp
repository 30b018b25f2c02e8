/*
 * Sorts findings by type and path on several threads and writes them as text. Chunks filled by
 * CChunk::Add are handed in through Take; Write then has Gather flatten them into entries,
 * Distribute move the entries into ranges that follow each other in the order, and Lay sort and
 * format each range on its own thread. The entries point into the chunks' path text, so the chunks
 * must stay unchanged from Gather on, and all Take calls must come before Write.
 */
#include "cli/CSortedText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "common/Constants.h"
#include "scan/CScanOptions.h"

namespace {

// Fewer entries than this a part are sorted by one thread.
const size_t LEAST_PER_PART = 16384;
// Entries sampled a part to pick the ranges.
const size_t SAMPLES_PER_PART = 64;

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

// The share-th of shares even ranges of 0 .. total-1: its first and its end.
std::pair<size_t, size_t> Share(size_t share, size_t shares, size_t total)
{
	// A share ends where the next begins, so nothing is missed or done twice: 10 items in 3 shares
	// give 0-3, 3-6 and 6-10. With fewer items than shares some are empty.
	return {share * total / shares, (share + 1) * total / shares};
}

}  // namespace

void CSortedText::CChunk::Add(const char* type, const char* path)
{
	uint32_t index = 0;
	while (index < types.size() && types[index] != type)
		index++;
	if (index == types.size())
		types.push_back(type);
	const size_t length = std::strlen(path);
	// Keeps an offset, not a pointer, because paths may move in memory as it grows.
	found.push_back({index, uint32_t(length), uint64_t(paths.size())});
	paths.append(path, length);
}

void CSortedText::Take(std::unique_ptr<CChunk> chunk)
{
	mChunks.push_back(std::move(chunk));
}

size_t CSortedText::TypeCount() const
{
	return Groups().size();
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
	// Both lengths are at least mShared, so the subtraction cannot wrap. When one path is the
	// beginning of the other, the shorter comes first.
	const size_t both = std::min(a.length, b.length);
	const int order = std::memcmp(a.path + mShared, b.path + mShared, both - mShared);
	return order != 0 ? order < 0 : a.length < b.length;
}

std::map<std::string, uint32_t> CSortedText::Groups() const
{
	std::map<std::string, uint32_t> groups;
	for (const std::unique_ptr<CChunk>& chunk : mChunks) {
		for (const std::string& type : chunk->types)
			groups.emplace(type, 0);
	}
	// Numbers are given only after all types are in: the map runs in byte order, so comparing two
	// numbers is the same as comparing the type names.
	uint32_t next = 0;
	for (auto& group : groups)
		group.second = next++;
	return groups;
}

void CSortedText::Gather(int threads)
{
	const std::map<std::string, uint32_t> groups = Groups();
	for (const auto& group : groups)
		mTypes.push_back(group.first);
	// Each chunk's first slot in mEntries: chunks of 3, 0 and 5 findings start at 0, 3 and 3. The
	// threads can then fill their slots without a lock.
	std::vector<size_t> starts;
	size_t total = 0;
	for (const std::unique_ptr<CChunk>& chunk : mChunks) {
		starts.push_back(total);
		total += chunk->found.size();
	}
	mEntries.resize(total);
	const size_t shares = size_t(threads);
	const size_t chunks = mChunks.size();
	Together(shares, [&](size_t share) {
		const auto [begin, end] = Share(share, shares, chunks);
		for (size_t c = begin; c < end; c++) {
			const CChunk& chunk = *mChunks[c];
			// Translates the chunk's own type numbers, given in order of first appearance, into
			// the groups' numbers shared by all chunks.
			std::vector<uint32_t> group;
			for (const std::string& type : chunk.types)
				group.push_back(groups.at(type));
			TEntry* entry = mEntries.data() + starts[c];
			for (const CChunk::TFound& found : chunk.found) {
				*entry++ = {0, 0, chunk.paths.data() + found.offset, group[found.type],
					found.length};
			}
		}
	});
	// The order matters: the prefix is measured on the finished entries, and SetKeys needs mShared
	// to know where the keys begin.
	mShared = SharedPrefix(threads);
	Together(shares, [&](size_t share) {
		const auto [begin, end] = Share(share, shares, total);
		for (size_t i = begin; i < end; i++)
			SetKeys(&mEntries[i]);
	});
}

size_t CSortedText::SharedPrefix(int threads) const
{
	if (mEntries.empty())
		return 0;
	const TEntry& first = mEntries[0];
	const size_t shares = size_t(threads);
	const size_t total = mEntries.size();
	// Starting from the first path's length, a share without entries leaves the minimum as it is.
	std::vector<size_t> shared(shares, first.length);
	Together(shares, [&](size_t share) {
		size_t& length = shared[share];
		const auto [begin, end] = Share(share, shares, total);
		for (size_t i = begin; i < end; i++) {
			length = std::min<size_t>(length, mEntries[i].length);
			size_t same = 0;
			while (same < length && mEntries[i].path[same] == first.path[same])
				same++;
			length = same;
		}
	});
	return *std::min_element(shared.begin(), shared.end());
}

void CSortedText::SetKeys(TEntry* entry) const
{
	const unsigned char* path = reinterpret_cast<const unsigned char*>(entry->path);
	for (size_t b = 0; b < 8; b++) {
		const size_t at = mShared + b;
		// The first byte ends up highest, so comparing numbers compares bytes in order: a
		// remainder of "ab" gives 0x6162000000000000.
		entry->key = entry->key << 8 | (at < entry->length ? path[at] : 0);
		entry->key2 = entry->key2 << 8 | (at + 8 < entry->length ? path[at + 8] : 0);
	}
}

void CSortedText::Distribute(std::vector<TPart>* parts, int threads)
{
	const size_t count = parts->size();
	const size_t total = mEntries.size();
	if (count == 1) {
		parts->front().end = total;
		return;
	}
	// The bounds between the parts, from an even sample.
	std::vector<TEntry> sample;
	const size_t samples = count * SAMPLES_PER_PART;
	// Needs at least one entry, which Write ensures. With 32768 entries and 2 parts, 128 samples
	// are taken, one every 256 entries.
	for (size_t i = 0; i < samples; i++)
		sample.push_back(mEntries[i * total / samples]);
	auto less = [this](const TEntry& a, const TEntry& b) { return Less(a, b); };
	std::sort(sample.begin(), sample.end(), less);
	std::vector<TEntry> bounds;
	// One bound fewer than parts; for 2 parts it is sample[64], the middle of the sorted sample.
	for (size_t p = 1; p < count; p++)
		bounds.push_back(sample[p * SAMPLES_PER_PART]);

	// Each thread finds the part of every entry of its share and counts them;
	// then moves them to where their part lies.
	const size_t shares = size_t(threads);
	std::vector<uint16_t> partOf(total);
	std::vector<std::vector<size_t>> counts(shares, std::vector<size_t>(count, 0));
	Together(shares, [&](size_t share) {
		const auto [begin, end] = Share(share, shares, total);
		for (size_t i = begin; i < end; i++) {
			// The number of bounds not above the entry is its part, so entries that compare equal
			// land in the same part.
			partOf[i] = uint16_t(std::upper_bound(bounds.begin(), bounds.end(), mEntries[i], less)
				- bounds.begin());
			counts[share][partOf[i]]++;
		}
	});
	size_t at = 0;
	for (size_t p = 0; p < count; p++) {
		(*parts)[p].begin = at;
		// Turns counts into first slots, part by part and share by share. If two shares count 5
		// and 3 entries for part 0 and 4 and 2 for part 1, they start at 0 and 5, then at 8 and
		// 12.
		for (size_t share = 0; share < shares; share++) {
			size_t here = counts[share][p];
			counts[share][p] = at;
			at += here;
		}
		(*parts)[p].end = at;
	}
	std::vector<TEntry> moved(total);
	// The shares must be cut exactly as in the counting pass; each thread then fills just the
	// slots counted for it.
	Together(shares, [&](size_t share) {
		const auto [begin, end] = Share(share, shares, total);
		for (size_t i = begin; i < end; i++)
			moved[counts[share][partOf[i]]++] = mEntries[i];
	});
	mEntries.swap(moved);
}

void CSortedText::Lay(TPart* part)
{
	auto begin = mEntries.begin() + ptrdiff_t(part->begin);
	auto end = mEntries.begin() + ptrdiff_t(part->end);
	// Parts do not overlap, so several threads can sort in mEntries at once.
	std::sort(begin, end, [this](const TEntry& a, const TEntry& b) { return Less(a, b); });
	size_t bytes = 0;
	// One more byte a path for its line end; headings are not counted, so the text may still grow.
	for (auto entry = begin; entry != end; ++entry)
		bytes += entry->length + 1;
	part->text.reserve(bytes);
	for (auto entry = begin; entry != end; ++entry) {
		if (entry != begin && entry->group != (entry - 1)->group)
			part->text.append(LINE).append(mTypes[entry->group]).push_back('\n');
		part->text.append(entry->path, entry->length).push_back('\n');
	}
}

void CSortedText::Write(FILE* out)
{
	// The walk is over: the machine is the text's.
	const int threads = CScanOptions::MachineThreads();
	Gather(threads);
	if (mEntries.empty())
		return;
	// 100000 entries make 6 parts, or 4 on 4 threads; below 32768 there is a single part.
	const size_t count = std::clamp<size_t>(mEntries.size() / LEAST_PER_PART, 1,
		size_t(threads));
	std::vector<TPart> parts(count);
	Distribute(&parts, threads);
	Together(count, [&](size_t p) { Lay(&parts[p]); });
	const TEntry* last = nullptr;
	for (const TPart& part : parts) {
		// A part can be empty, for instance when two bounds are equal. Its begin would then point
		// at another part's entry, or past the last.
		if (part.begin == part.end)
			continue;
		const TEntry& first = mEntries[part.begin];
		// A group may run across a part's border; its heading is printed only where the group
		// changes.
		if (last == nullptr || last->group != first.group) {
			if (last != nullptr)
				std::fputs(LINE, out);
			std::fputs(mTypes[first.group].c_str(), out);
			std::fputc('\n', out);
		}
		std::fwrite(part.text.data(), 1, part.text.size(), out);
		last = &mEntries[part.end - 1];
	}
}
