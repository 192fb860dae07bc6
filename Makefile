# make run   - install what is missing, build, and open samples/ (or DIR=...)
# make test  - install what is missing, build, and run every test, then the
#              unit tests built with clang (build-clang/, with a short run of
#              each fuzz target over its seeds), then the sanitizer
#              runs (ASan+UBSan over the unit tests, TSan over the thread and
#              looper tests); warnings are errors in the gcc and clang builds
# make fuzz  - build the libFuzzer targets with clang into build-fuzz/
# make bench - build and run the benchmarks
# make peers - build, then compare the viewer with the peer viewers side by side
#              (scripts/peers.sh; OUT=... for the report's folder)

JOBS    ?= $(shell nproc)
BUILD   ?= build
DIR     ?= samples
CMAKE   := cmake -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
CTEST   := ctest --output-on-failure -j $(JOBS) --timeout 600

.PHONY: all deps build run test test-main test-clang test-asan test-tsan fuzz bench peers clean

all: build

deps:
	@./scripts/deps.sh

$(BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(BUILD)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/run.sh $(BUILD) "$(DIR)"

test: test-main test-clang test-asan test-tsan

test-main: build
	cd $(BUILD) && $(CTEST)

test-clang: deps
	$(CMAKE) -S . -B build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-clang -j $(JOBS)
	cd build-clang && $(CTEST) -L unit

test-asan: deps
	$(CMAKE) -S . -B build-asan -DMORVALEN_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(CTEST) -L unit

test-tsan: deps
	$(CMAKE) -S . -B build-tsan -DMORVALEN_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && $(CTEST) -L threads

fuzz: deps
	cmake -G Ninja -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVALEN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

bench: build
	@./scripts/bench.sh $(BUILD)

peers: build
	@./scripts/peers.sh $(BUILD) $(OUT)

clean:
	rm -rf build build-clang build-asan build-tsan build-fuzz
