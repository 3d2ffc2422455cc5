# Thin wrapper around CMake. `make run` starts the station, `make test` builds and runs every test.
BUILD      ?= build
TESTBUILD  ?= build-test
BENCHBUILD ?= build-bench
FUZZBUILD  ?= build-fuzz
SHUFFLE_SEED ?= 2
DEBBUILD   ?= build-deb
JOBS       ?= $(shell nproc)
STATION    ?= $(BUILD)/station

PREFIX     ?= /usr/local
# The Debian/Ubuntu packages the build, the tests, the benchmarks, the fuzz targets and the
# Debian package need.
DEPS       = cmake g++ make clang libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux python3 \
             mandoc groff-base man-db gpsbabel lintian dpkg-dev

.PHONY: all run test bench fuzz clean format deps install deb deb-test

all:
	cmake -S . -B $(BUILD) -DKELM_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: all
	$(BUILD)/kelm --dir $(STATION) --demo

test:
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DKELM_SANITIZE=$(if $(SANITIZE),$(SANITIZE),ON) $(if $(CI),-DKELM_WERROR=ON)
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)
	@# The unit tests once more in one process, in the shuffled order of SHUFFLE_SEED (another
	@# seed: make test SHUFFLE_SEED=N): each test sets up what it needs and leaves nothing behind.
	$(TESTBUILD)/kelm_tests --gtest_shuffle --gtest_random_seed=$(SHUFFLE_SEED) --gtest_brief=1

bench:
	cmake -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release -DKELM_TESTS=OFF -DKELM_BENCH=ON
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@for b in $(BENCHBUILD)/*_bench; do echo "== $$b"; $$b; done

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELM_TESTS=OFF -DKELM_SANITIZE=ON -DKELM_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS)

deps:
	apt-get update
	DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $(DEPS)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built with Debian's hardening flags (dpkg-buildflags) into $(DEBBUILD);
# cpack writes $(DEBBUILD)/kelm_VERSION_ARCH.deb.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb:
	cmake -S . -B $(DEBBUILD) -DCMAKE_BUILD_TYPE=Release -DKELM_TESTS=OFF -DKELM_STRIP_ON_INSTALL=ON \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEBBUILD) -j $(JOBS)
	cd $(DEBBUILD) && cpack -G DEB

# The package checked as a user gets it: contents, lintian, installed into a scratch root, run, removed.
deb-test: deb
	bash tests/package/deb_test.sh $(DEBBUILD)/kelm_*.deb

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(BENCHBUILD) $(FUZZBUILD) $(DEBBUILD)
