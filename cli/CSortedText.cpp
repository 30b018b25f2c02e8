#include "cli/CSortedText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>

#include "scan/CFindingsText.h"
#include "scan/CScanOptions.h"

namespace {

// Fewer entries than this a part are sorted by one thread.
const size_t LEAST_PER_PART = 16384;
// Entries sampled a part to pick the ranges.
const size_t SAMPLES_PER_PART = 64;

// Runs work(0 .. count-1), each on a thread of its own (the first on this one).
void Together(size_t count, const std::function<void(size_t)>& work)
{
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
	return {share * total / shares, (share + 1) * total / shares};
}

}  // namespace

void CSortedText::CChunk::Reserve(size_t findings, size_t bytes)
{
	found.reserve(findings);
	paths.reserve(bytes);
}

void CSortedText::CChunk::Add(const char* type, const char* path)
{
	uint32_t index = 0;
	while (index < types.size() && types[index] != type)
		index++;
	if (index == types.size())
		types.push_back(type);
	const size_t length = std::strlen(path);
	found.push_back({index, uint32_t(length), uint64_t(paths.size())});
	paths.append(path, length);
	sorted = false;
}

// By type, then by path, in byte order.
void CSortedText::CChunk::Sort()
{
	std::vector<uint32_t> byName(types.size());
	std::iota(byName.begin(), byName.end(), 0);
	std::sort(byName.begin(), byName.end(),
		[this](uint32_t a, uint32_t b) { return types[a] < types[b]; });
	std::vector<uint32_t> rank(types.size());
	for (uint32_t i = 0; i < byName.size(); i++)
		rank[byName[i]] = i;
	const char* text = paths.data();
	std::sort(found.begin(), found.end(), [&](const TFound& a, const TFound& b) {
		if (a.type != b.type)
			return rank[a.type] < rank[b.type];
		const int order = std::memcmp(text + a.offset, text + b.offset,
			std::min(a.length, b.length));
		return order != 0 ? order < 0 : a.length < b.length;
	});
	sorted = true;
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
	uint32_t next = 0;
	for (auto& group : groups)
		group.second = next++;
	return groups;
}

// Chunks taken unsorted are sorted here; then the prefix all paths share is
// found, and each chunk's entries are made, a share of the chunks a thread.
void CSortedText::Gather(int threads)
{
	const std::map<std::string, uint32_t> groups = Groups();
	for (const auto& group : groups)
		mTypes.push_back(group.first);
	const CChunk* reference = nullptr;
	for (const std::unique_ptr<CChunk>& chunk : mChunks) {
		if (reference == nullptr && !chunk->found.empty())
			reference = chunk.get();
	}
	if (reference == nullptr)
		return;
	const char* first = reference->paths.data() + reference->found.front().offset;
	const size_t shares = size_t(threads);
	const size_t chunks = mChunks.size();
	std::vector<size_t> shared(shares, reference->found.front().length);
	Together(shares, [&](size_t share) {
		size_t& length = shared[share];
		const auto [begin, end] = Share(share, shares, chunks);
		for (size_t c = begin; c < end; c++) {
			CChunk& chunk = *mChunks[c];
			if (!chunk.sorted)
				chunk.Sort();
			for (const CChunk::TFound& found : chunk.found) {
				const char* path = chunk.paths.data() + found.offset;
				length = std::min<size_t>(length, found.length);
				size_t same = 0;
				while (same < length && path[same] == first[same])
					same++;
				length = same;
			}
		}
	});
	mShared = *std::min_element(shared.begin(), shared.end());
	mEntries.resize(chunks);
	Together(shares, [&](size_t share) {
		const auto [begin, end] = Share(share, shares, chunks);
		for (size_t c = begin; c < end; c++) {
			const CChunk& chunk = *mChunks[c];
			std::vector<uint32_t> group;
			for (const std::string& type : chunk.types)
				group.push_back(groups.at(type));
			std::vector<TEntry>& entries = mEntries[c];
			entries.reserve(chunk.found.size());
			for (const CChunk::TFound& found : chunk.found) {
				entries.push_back({0, 0, chunk.paths.data() + found.offset, group[found.type],
					found.length});
				SetKeys(&entries.back());
			}
		}
	});
	for (const std::vector<TEntry>& entries : mEntries)
		mTotal += entries.size();
}

void CSortedText::SetKeys(TEntry* entry) const
{
	const unsigned char* path = reinterpret_cast<const unsigned char*>(entry->path);
	for (size_t b = 0; b < 8; b++) {
		const size_t at = mShared + b;
		entry->key = entry->key << 8 | (at < entry->length ? path[at] : 0);
		entry->key2 = entry->key2 << 8 | (at + 8 < entry->length ? path[at + 8] : 0);
	}
}

std::vector<CSortedText::TEntry> CSortedText::Bounds(size_t parts) const
{
	std::vector<TEntry> sample;
	const size_t samples = parts * SAMPLES_PER_PART;
	size_t chunk = 0, before = 0;
	for (size_t i = 0; i < samples && parts > 1; i++) {
		const size_t at = i * mTotal / samples;
		while (at >= before + mEntries[chunk].size())
			before += mEntries[chunk++].size();
		sample.push_back(mEntries[chunk][at - before]);
	}
	std::sort(sample.begin(), sample.end(),
		[this](const TEntry& a, const TEntry& b) { return Less(a, b); });
	std::vector<TEntry> bounds;
	for (size_t p = 1; p < parts; p++)
		bounds.push_back(sample[p * SAMPLES_PER_PART]);
	return bounds;
}

void CSortedText::Lay(const TEntry* from, const TEntry* to, TPart* part) const
{
	auto less = [this](const TEntry& a, const TEntry& b) { return Less(a, b); };
	// Each chunk's run inside the part: the entries from "from" on, before "to".
	typedef std::pair<const TEntry*, const TEntry*> TRun;
	std::vector<TRun> runs;
	size_t bytes = 0;
	for (const std::vector<TEntry>& entries : mEntries) {
		const TEntry* begin = entries.data();
		const TEntry* end = begin + entries.size();
		if (from != nullptr)
			begin = std::lower_bound(begin, end, *from, less);
		if (to != nullptr)
			end = std::lower_bound(begin, end, *to, less);
		for (const TEntry* entry = begin; entry != end; ++entry)
			bytes += entry->length + 1;
		if (begin != end)
			runs.emplace_back(begin, end);
	}
	part->text.reserve(bytes);
	// A heap of the runs by their next entry, the least on top.
	auto later = [this](const TRun& a, const TRun& b) { return Less(*b.first, *a.first); };
	std::make_heap(runs.begin(), runs.end(), later);
	CFindingsText text(&part->text, CFindingsText::CONTINUES_TEXT);
	while (!runs.empty()) {
		std::pop_heap(runs.begin(), runs.end(), later);
		TRun& run = runs.back();
		const TEntry* entry = run.first++;
		if (part->last != nullptr && entry->group != part->last->group)
			text.Group(mTypes[entry->group]);
		text.Row(std::string_view(entry->path, entry->length));
		if (part->first == nullptr)
			part->first = entry;
		part->last = entry;
		if (run.first == run.second)
			runs.pop_back();
		else
			std::push_heap(runs.begin(), runs.end(), later);
	}
}

void CSortedText::Write(FILE* out)
{
	// The walk is over: the machine is the text's.
	const int threads = CScanOptions::MachineThreads();
	Gather(threads);
	if (mTotal == 0)
		return;
	const size_t count = std::clamp<size_t>(mTotal / LEAST_PER_PART, 1, size_t(threads));
	const std::vector<TEntry> bounds = Bounds(count);
	std::vector<TPart> parts(count);
	Together(count, [&](size_t p) {
		Lay(p > 0 ? &bounds[p - 1] : nullptr, p + 1 < count ? &bounds[p] : nullptr, &parts[p]);
	});
	const TEntry* last = nullptr;
	for (const TPart& part : parts) {
		if (part.first == nullptr)
			continue;
		if (last == nullptr || last->group != part.first->group) {
			std::string heading;
			CFindingsText(&heading, last == nullptr ? CFindingsText::OPENS_TEXT
				: CFindingsText::CONTINUES_TEXT).Group(mTypes[part.first->group]);
			std::fwrite(heading.data(), 1, heading.size(), out);
		}
		std::fwrite(part.text.data(), 1, part.text.size(), out);
		last = part.last;
	}
}
