// ZRN_Camera: the scheduler steps for the tables (presets, camera presets, ID lines, tours, zones, position list).
#include "camera/Camera.h"
#include <algorithm>
#include <iterator>
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

// Turns waiting changes of the camera's tables into messages. Apart from the position list, a call
// sends at most one: it takes the first waiting row, builds the message for it and hands it to
// StartChild. The table's pending flag is then worked out anew, so a flag still raised means that
// another call has something to send. started becomes true only when a message went out. The
// position list instead gathers the commands of all axes into one message and settles which reads
// wait for the move. No method here takes m_lock itself, which the setters hold while they change
// the ID line rows.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// ================================================================== tables in the scheduler

ZRN_Status ZRN_Camera::StartPresetWork(bool& started) {
    // One call sends one save, goto or name. Within a row save goes before goto and goto before
    // name, so a row with all three needs three calls. With rows 2 and 5 waiting, the first call
    // serves row 2 and leaves the flag true for row 5. It is lowered first, so it also ends up
    // down when no row waits at all.
    m_presetsToWrite = false;
    for (int32_t row = 0; row < MAX_PRESETS; ++row) {
        PresetRow& r = m_presets[row];
        std::atomic<ZRN_Status>* state = nullptr;
        uint32_t id = 0;
        if (r.m_saveState == kNotWritten) {
            state = &r.m_saveState;
            id = ZRN_MESSID_PRESET_SAVE;
        } else if (r.m_gotoState == kNotWritten) {
            state = &r.m_gotoState;
            id = ZRN_MESSID_PRESET_GOTO;
        } else if (r.m_nameWriteState == kNotWritten) {
            state = &r.m_nameWriteState;
            id = ZRN_MESSID_PRESET_NAME_SET;
        } else {
            continue;
        }
        // The state has to leave kNotWritten before the flag is worked out below, else the search
        // would find this same work again.
        MarkInFlight(*state, kWriteInProgress);
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK && id == ZRN_MESSID_PRESET_NAME_SET) st = message->AddArgWString(r.m_nameToWrite);
        // StartChild takes the message over whether or not it succeeds, so the pointer is dropped
        // either way. The release below is for a message that was created but could not take the
        // name.
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (st != ZRN_STATUS_OK && message) message->Release();
        if (st != ZRN_STATUS_OK) *state = kWriteError;
        // Starts at this row and not the next, because a goto or a name may still wait behind the
        // save just sent. Earlier rows were passed over as having nothing to send.
        for (int32_t later = row; later < MAX_PRESETS && !m_presetsToWrite; ++later) {
            const PresetRow& l = m_presets[later];
            if (l.m_saveState == kNotWritten || l.m_gotoState == kNotWritten || l.m_nameWriteState == kNotWritten)
                m_presetsToWrite = true;
        }
        // The error state is stored by now, so whoever reacts to the event already finds the
        // failure. A name is reported under the preset names, a save or goto under the current
        // preset.
        if (st != ZRN_STATUS_OK) {
            FireSetting(id == ZRN_MESSID_PRESET_NAME_SET ? ZRN_SETTING_PRESET_NAMES : ZRN_SETTING_CURRENT_PRESET);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    // Reached when the method was called but no row waits. The caller gets OK with started
    // unchanged and so does not take this for a message that went out.
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

// Works like StartPresetWork, in the order save, load, reset. The row index is the only argument,
// so nothing is added to the message between its creation and StartChild.
ZRN_Status ZRN_Camera::StartCameraPresetWork(bool& started) {
    m_cameraPresetsToWrite = false;
    for (int32_t row = 0; row < MAX_CAMERA_PRESETS; ++row) {
        CameraPresetRow& r = m_cameraPresets[row];
        std::atomic<ZRN_Status>* state = nullptr;
        uint32_t id = 0;
        if (r.m_saveState == kNotWritten) {
            state = &r.m_saveState;
            id = ZRN_MESSID_CAMERA_PRESET_SAVE;
        } else if (r.m_loadState == kNotWritten) {
            state = &r.m_loadState;
            id = ZRN_MESSID_CAMERA_PRESET_LOAD;
        } else if (r.m_resetState == kNotWritten) {
            state = &r.m_resetState;
            id = ZRN_MESSID_CAMERA_PRESET_RESET;
        } else {
            continue;
        }
        MarkInFlight(*state, kWriteInProgress);
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK) st = StartChild(message);
        if (st != ZRN_STATUS_OK) *state = kWriteError;
        // Row 1 with a save and a reset waiting shows why the search includes the current row: the
        // save goes out now, the reset is found here and raises the flag for the next call.
        for (int32_t later = row; later < MAX_CAMERA_PRESETS && !m_cameraPresetsToWrite; ++later) {
            const CameraPresetRow& l = m_cameraPresets[later];
            if (l.m_saveState == kNotWritten || l.m_loadState == kNotWritten || l.m_resetState == kNotWritten)
                m_cameraPresetsToWrite = true;
        }
        if (st != ZRN_STATUS_OK) {
            FireSetting(ZRN_SETTING_CAMERA_PRESET_COUNT);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

// Sends one ID line change. The rows come first, each in the order text, mode, alarm blink.
// Position and grouping are single values for the whole table and go out only when no row waits.
ZRN_Status ZRN_Camera::StartIdLineWork(bool& started) {
    m_idLinesToWrite = false;
    // Covers the rows from fromRow on and also the two table-wide values, so a true result means
    // that one more call is needed.
    auto anyPending = [this](int32_t fromRow) {
        for (int32_t i = fromRow; i < MAX_ID_LINES; ++i) {
            const IdLineRow& l = m_idLines[i];
            if (l.m_textWriteState == kNotWritten || l.m_modeWriteState == kNotWritten ||
                l.m_alarmBlinkWriteState == kNotWritten)
                return true;
        }
        return m_idLinePositionWriteState == kNotWritten || m_idLineGroupingWriteState == kNotWritten;
    };
    std::atomic<ZRN_Status>* state = nullptr;
    ZRN_Message* message = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t row = 0;
    // The loop stops through its condition, after ++row has run, so on a hit row is one past the
    // row served: a hit on row 0 leaves 1. Without a hit it ends at MAX_ID_LINES.
    for (; row < MAX_ID_LINES && !state; ++row) {
        IdLineRow& r = m_idLines[row];
        if (r.m_textWriteState == kNotWritten) {
            state = &r.m_textWriteState;
            st = CreateMessage1(this, ZRN_MESSID_ID_LINE_TEXT_SET, static_cast<uint32_t>(row), message);
            if (st == ZRN_STATUS_OK) st = message->AddArgWString(r.m_textToWrite);
        } else if (r.m_modeWriteState == kNotWritten) {
            state = &r.m_modeWriteState;
            st = CreateMessage2(this, ZRN_MESSID_ID_LINE_MODE_SET, static_cast<uint32_t>(row),
                                static_cast<uint32_t>(r.m_mode), message);
        } else if (r.m_alarmBlinkWriteState == kNotWritten) {
            state = &r.m_alarmBlinkWriteState;
            st = CreateMessage2(this, ZRN_MESSID_ID_LINE_ALARM_BLINK_SET, static_cast<uint32_t>(row),
                                static_cast<uint32_t>(r.m_alarmBlink), message);
        }
    }
    if (!state && m_idLinePositionWriteState == kNotWritten) {
        state = &m_idLinePositionWriteState;
        st = CreateMessage1(this, ZRN_MESSID_ID_LINE_POSITION_SET, static_cast<uint32_t>(m_idLinePosition.load()),
                            message);
    } else if (!state && m_idLineGroupingWriteState == kNotWritten) {
        state = &m_idLineGroupingWriteState;
        st = CreateMessage1(this, ZRN_MESSID_ID_LINE_GROUPING_SET, static_cast<uint32_t>(m_idLineGrouping.load()),
                            message);
    }
    if (!state) {
        ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
        return ZRN_STATUS_OK;
    }
    // Unlike in the preset steps the message is built before the state is marked, as the branches
    // above choose both together. A failed creation passes through here too and ends as
    // kWriteError below.
    MarkInFlight(*state, kWriteInProgress);
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        message = nullptr;
    }
    if (message) message->Release();
    if (st != ZRN_STATUS_OK) *state = kWriteError;
    // row - 1 is the row just served, which may have a mode or blink left. After a position or
    // grouping it is the last row, already found idle, so in effect only the two table-wide states
    // count.
    m_idLinesToWrite = anyPending(row > 0 ? row - 1 : 0);
    if (st != ZRN_STATUS_OK) {
        FireSetting(ZRN_SETTING_ID_LINES);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

// Asks for the first row whose state is kNotRead. stateOf must return a reference to the row's own
// state, because the state is changed through it. tableToRead sums up the table: kNotRead while a
// later row waits, otherwise ZRN_STATUS_OK.
ZRN_Status ZRN_Camera::StartRowRead(int32_t rowCount, const std::function<State&(int32_t)>& stateOf,
                                    State& tableToRead, uint32_t messageId, int32_t settingId, bool& started) {
    tableToRead = ZRN_STATUS_OK;
    for (int32_t row = 0; row < rowCount; ++row) {
        State& state = stateOf(row);
        if (state != kNotRead) continue;
        MarkInFlight(state, kReadInProgress);
        // Settled before the message is created, so a failed start marks only this row and the
        // later ones keep their turn. With row 0 read and rows 1 and 4 not read, row 1 is asked
        // for now and row 4 keeps the table at kNotRead.
        for (int32_t later = row + 1; later < rowCount; ++later) {
            if (stateOf(later) == kNotRead) {
                tableToRead = kNotRead;
                break;
            }
        }
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, messageId, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK) st = StartChild(message);
        if (st != ZRN_STATUS_OK) {
            FailedToStart(state, true, settingId);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

// The lambda states its return type as State& on purpose: with a deduced type it would return by
// value and could not reach the state in the row.
ZRN_Status ZRN_Camera::StartPresetNameRead(bool& started) {
    return StartRowRead(
        MAX_PRESETS, [this](int32_t row) -> State& { return m_presets[row].m_nameReadState; }, m_presetNamesToRead,
        ZRN_MESSID_PRESET_NAME_GET, ZRN_SETTING_PRESET_NAMES, started);
}

ZRN_Status ZRN_Camera::StartIdLineRead(bool& started) {
    return StartRowRead(
        MAX_ID_LINES, [this](int32_t row) -> State& { return m_idLines[row].m_textReadState; }, m_idLinesToRead,
        ZRN_MESSID_ID_LINE_TEXT_GET, ZRN_SETTING_ID_LINES, started);
}

// Sends one tour message, for a tour in the order write, read, start, stop. With commandsOnly the
// reads are left out, and when no command waits the method returns OK at once with started
// unchanged. That early return keeps an ordinary lack of commands away from the error at the end.
ZRN_Status ZRN_Camera::StartTourWork(bool& started, bool commandsOnly) {
    auto rowPending = [](const TourRow& t) {
        return t.m_writeState == kNotWritten || t.m_readState == kNotRead || t.m_startPending || t.m_stopPending;
    };
    auto commandPending = [](const TourRow& t) {
        return t.m_writeState == kNotWritten || t.m_startPending || t.m_stopPending;
    };
    if (commandsOnly && std::none_of(std::begin(m_tours), std::end(m_tours), commandPending)) return ZRN_STATUS_OK;
    for (int32_t tour = 0; tour < MAX_TOURS; ++tour) {
        TourRow& t = m_tours[tour];
        // A tour that only waits for a read is skipped under commandsOnly. If it also has a start,
        // the read branch below is passed over and the start goes out ahead of the read.
        if (!(commandsOnly ? commandPending(t) : rowPending(t))) continue;
        ZRN_Message* message = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        std::atomic<ZRN_Status>* state = nullptr;
        bool isRead = false;
        if (t.m_writeState == kNotWritten) {
            state = &t.m_writeState;
            MarkInFlight(*state, kWriteInProgress);
            st = CreateMessage1(this, ZRN_MESSID_TOUR_SET, static_cast<uint32_t>(tour), message);
            // The tour's index is followed by a preset and a dwell for each step, so 2 steps make
            // 5 arguments and 0 steps only the index. The first argument that fails ends the loop,
            // and the message is released below.
            for (int32_t i = 0; st == ZRN_STATUS_OK && i < t.m_stepCount; ++i) {
                st = message->AddArgUint(static_cast<uint32_t>(t.m_steps[i].m_preset));
                if (st == ZRN_STATUS_OK) st = message->AddArgUint(static_cast<uint32_t>(t.m_steps[i].m_dwell));
            }
        } else if (t.m_readState == kNotRead && !commandsOnly) {
            state = &t.m_readState;
            isRead = true;
            MarkInFlight(*state, kReadInProgress);
            st = CreateMessage1(this, ZRN_MESSID_TOUR_GET, static_cast<uint32_t>(tour), message);
        } else if (t.m_startPending) {
            // A stop that came before the start went out follows it.
            t.m_startPending = false;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_START, static_cast<uint32_t>(tour), message);
        } else {
            // Only a stop can be left here. Start and stop are plain flags without a state: they
            // are lowered before sending, state stays null, and a failed command is dropped and
            // shows only in the event and the returned status.
            t.m_stopPending = false;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_STOP, static_cast<uint32_t>(tour), message);
        }
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (message) message->Release();
        if (st != ZRN_STATUS_OK && state) *state = isRead ? kReadError : kWriteError;
        // Looks at all tours, not just the later ones, because a commandsOnly call may have
        // skipped reads in front. With tour 0 unread and a start for tour 3, tour 3 goes out and
        // the flag stays up for tour 0.
        m_toursPending = std::any_of(std::begin(m_tours), std::end(m_tours), rowPending);
        if (st != ZRN_STATUS_OK) {
            FireSetting(ZRN_SETTING_TOUR);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    m_toursPending = false;
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

// Sends one change for the first zone that waits. A delete goes out ahead of the zone's edges,
// privacy and label, so it does not remove what these then set up. The edge messages carry only
// the zone's index.
ZRN_Status ZRN_Camera::StartZoneWork(bool& started) {
    m_zonesPending = false;
    auto rowPending = [](const ZoneRow& z) {
        return z.m_deletePending || z.m_leftPending || z.m_rightPending || z.m_privacyPending ||
               z.m_labelShownPending || z.m_labelWriteState == kNotWritten;
    };
    for (int32_t zone = 0; zone < MAX_ZONES; ++zone) {
        ZoneRow& z = m_zones[zone];
        if (!rowPending(z)) continue;
        ZRN_Message* message = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        const uint32_t index = static_cast<uint32_t>(zone);
        bool isText = false;
        if (z.m_deletePending) {
            // The flags are lowered before sending and not raised again on failure. Only the label
            // text has a write state in which a failure can be kept, which is what isText is for.
            z.m_deletePending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_DELETE, index, message);
        } else if (z.m_leftPending) {
            z.m_leftPending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_LEFT_EDGE_SET, index, message);
        } else if (z.m_rightPending) {
            z.m_rightPending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_RIGHT_EDGE_SET, index, message);
        } else if (z.m_privacyPending) {
            z.m_privacyPending = false;
            st = CreateMessage2(this, ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET, index, z.m_privacyShown ? 1u : 0u, message);
        } else if (z.m_labelShownPending) {
            z.m_labelShownPending = false;
            st = CreateMessage2(this, ZRN_MESSID_SECTOR_ID_ENABLE_SET, index, z.m_labelShown ? 1u : 0u, message);
        } else {
            isText = true;
            MarkInFlight(z.m_labelWriteState, kWriteInProgress);
            st = CreateMessage1(this, ZRN_MESSID_SECTOR_ID_TEXT_SET, index, message);
            if (st == ZRN_STATUS_OK) st = message->AddArgWString(z.m_labelText);
        }
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (message) message->Release();
        if (st != ZRN_STATUS_OK && isText) z.m_labelWriteState = kWriteError;
        // This zone is included, since a call serves only one of its changes. With a delete and a
        // left edge waiting, the delete goes now and the flag stays up for the edge.
        for (int32_t later = zone; later < MAX_ZONES && !m_zonesPending; ++later)
            if (rowPending(m_zones[later])) m_zonesPending = true;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

// Gathers the next command of each axis into one message. An axis with earlier moves sends the
// first of them, otherwise its own mode, speed and position, and mode 0 means that it has nothing
// to send. Mode 4 then makes the reads wait, while a list without it ends such a wait.
ZRN_Status ZRN_Camera::StartPositionList(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // What an earlier list refused was taken when it ended.
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
        p->GetAxis(axis).m_moveRefused = ZRN_STATUS_OK;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_POSITION_LIST_SET, message);
    if (st == ZRN_STATUS_OK) {
        // The message becomes a child before it is filled and is started only at the end. An exit
        // in between has to undo this: a release when AddChild refuses it, RemoveChild when the
        // list turns out empty.
        st = AddChild(message);
        if (st != ZRN_STATUS_OK) message->Release();
    }
    if (st != ZRN_STATUS_OK) {
        // Without a message no axis gets its command, so waiting writes become errors and the
        // earlier moves are dropped instead of going out with some later list.
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            if (a.m_writeState == kNotWritten) a.m_writeState = kWriteError;
            DropEarlierMoves(axis);
        }
        FireSetting(ZRN_SETTING_PAN);
        return ZRN_FAIL(st);
    }
    // The camera resends the list itself after a time-out.
    message->SetMaxTries(1);

    int32_t commands = 0;
    bool continuous = false;
    // The mode each axis goes out with: the first of its earlier commands that wait, else its own.
    int32_t modes[ZRN_CameraParameters::ZRN_AXIS_COUNT] = {};
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        const std::vector<ZRN_stMotionCommand>& earlier = m_earlierMoves[axis];
        const bool first = !earlier.empty();
        const int32_t mode = first ? earlier.front().m_mode : a.m_mode.load();
        modes[axis] = mode;
        if (mode != 0) {
            // Four arguments for each axis that has a command. Pan and zoom together make eight,
            // and the axes with mode 0 are left out.
            message->AddArgUint(static_cast<uint32_t>(axis));
            message->AddArgUint(static_cast<uint32_t>(mode));
            message->AddArgUint(static_cast<uint32_t>(first ? earlier.front().m_speed : a.m_speed.load()));
            message->AddArgUint(static_cast<uint32_t>(first ? earlier.front().m_position : a.m_position.load()));
            // An earlier command leaves the axis's own one waiting (not written) for a later list.
            if (first)
                m_earlierMoveInFlight[axis] = true;
            else
                MarkInFlight(a.m_writeState, kWriteInProgress);
            ++commands;
            if (axis <= ZRN_CameraParameters::ZRN_AXIS_ZOOM) {
                // A command for an axis up to zoom takes the camera off its preset. The value -1
                // is stored as already read, so no read is due for it.
                m_settings[S_CURRENT_PRESET].m_readValue = -1;
                m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
            }
            if (mode == 4)
                continuous = true;
            else
                MarkReadIfSupported(kAxisFeature[axis], a.m_readState);
        } else if (a.m_writeState != ZRN_STATUS_OK) {
            // There is nothing to send for this axis, so its write state is settled here instead
            // of waiting for a list that would not contain it.
            a.m_writeState = ZRN_STATUS_OK;
            ZRN_LOG(ZRN_LOG_DEV, L"Camera - Setting write status on position ID state %d to OK", axis);
        }
    }

    ExposureMember exposure[11];
    const int32_t exposureCount = GetExposureGroup(exposure);
    const bool responding = m_commParams && m_commParams->IsResponding();
    // One continuous axis is enough to make pan, tilt, zoom and focus all wait, even those that
    // stand still. Iris, gain and the exposure members wait only where their feature is supported.
    // Waiting is expressed as kReadInProgress, which is not kNotRead and so does not count as a
    // read that is due.
    if (continuous) {
        // The reads wait while the continuous move runs; each axis keeps the read state it had,
        // for the end of the move.
        const auto wait = [](ZRN_CameraAxisState& a) {
            // Saved only if no read is in progress yet. A second continuous list during the same
            // move would otherwise overwrite the saved state with kReadInProgress.
            const ZRN_Status before = a.m_readState;
            if (before != kReadInProgress) a.m_readStateBeforeMove = before;
            a.m_readState = kReadInProgress;
        };
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
            wait(p->GetAxis(axis));
        if (IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION)) wait(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS));
        if (IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION)) wait(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN));
        for (int32_t i = 0; i < exposureCount; ++i)
            if (IsFeatureSupported(exposure[i].m_feature)) *exposure[i].m_read = kReadInProgress;
        if (responding && IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readState == kNotRead)
            p->m_autoFocus.m_readState = kReadInProgress;
    } else {
        // The move has ended: a stopped axis is read again; an axis that did not move returns to
        // the read state it had before the move (no answer has read it since), a read that
        // waited then being due now. A position that stays at read error is read again at the
        // idle pace.
        bool failed = false;
        // Say pan ran in mode 4 and now gets mode 1, while tilt stood still and had been read
        // well. Pan becomes kNotRead and is read again, tilt gets its ZRN_STATUS_OK back without a
        // message.
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            if (a.m_readState != kReadInProgress) continue;
            if (modes[axis] == 1) {
                a.m_readState = kNotRead;
                continue;
            }
            const ZRN_Status before = a.m_readStateBeforeMove;
            a.m_readState = IsPendingRead(before) ? kNotRead : before;
            if (before == kReadError && axis <= ZRN_CameraParameters::ZRN_AXIS_ZOOM) failed = true;
        }
        if (failed) {
            // Asked for once, however many axes had failed. If it cannot be scheduled this is only
            // logged, as the list itself can still go out.
            const ZRN_Status again = SchedulePositionReadAgain();
            if (again != ZRN_STATUS_OK) ZRN_SITE.Error(again);
        }
        // No earlier state was saved for the exposure members and auto focus, so the ones in
        // progress are read again.
        for (int32_t i = 0; i < exposureCount; ++i)
            if (*exposure[i].m_read == kReadInProgress) *exposure[i].m_read = kNotRead;
        if (p->m_autoFocus.m_readState == kReadInProgress) p->m_autoFocus.m_readState = kNotRead;
    }

    // Checked after the reads were settled, so even an empty list ends a wait. RemoveChild tells
    // whether the message was still a child, and only then is it released here. No message starts,
    // so the permit is given back too.
    if (commands == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Discarding empty PositionListSet message");
        if (RemoveChild(message)) message->Release();
        ReleasePermit();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Comes last, when the arguments and the states of all axes are in place, so an answer finds
    // them as this list left them.
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}
