/*
 * Binds the names that game scripts may call to the C++ functions that carry them out, and plugs
 * that binding into the script host. One constant array feeds a single lookup table, which is used
 * at three stages: its prototypes are declared for the compiler, its names are registered with an
 * executer, and a running call is dispatched by name to its handler. The standard library is added
 * next to the table in the first two stages. InstallScriptApi connects all of this through global
 * hooks, so it has to run before the first script is compiled.
 */
#include "script/api/host_functions.h"

#include <iterator>

#include "core/world.h"
#include "core/world_inventory.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "script/api/emitter_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/glint_api.h"
#include "script/api/host_call.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "script/api/visuals_api.h"
#include "script/compiler/compiler.h"
#include "script/host/script_host.h"
#include "script/vm/host_bridge.h"
#include "script/vm/stdlib.h"

namespace {

// The host functions in declaration order. The two inventory functions "...WithPhoto" are
// declared only: a script that calls one compiles, but its container cannot be
// loaded (the script host logs that, with the item and the function named).
const THostFunction kHostFunctions[] = {
    HostRow<&ClearLog>("CLEARLOG", "procedure ClearLog();"),
    HostRow<&EnableHints>("ENABLEHINTS", "procedure EnableHints();"),
    HostRow<&DebugLog>("DEBUGLOG", "procedure DebugLog(messageText : string);"),
    HostRow<&script_api::GetChrono>("GETCHRONO", "function GetChrono() : integer;"),
    HostRow<&RandomNumber>("RANDOMNUMBER", "function RandomNumber(range : integer) : integer;"),
    HostRow<&MoveToLocation>("MOVETOLOCATION", "procedure MoveToLocation(locationID,transitionType,transitionFrontScreen : string;speedFactor : single; transType : string);"),
    HostRow<&GotoScreenSet>("GOTOSCREENSET", "procedure GotoScreenSet(vFileName:String; vLocation:String);"),
    HostRow<&GotoScreenSetWithZoom>("GOTOSCREENSETWITHZOOM", "procedure GotoScreenSetWithZoom(vFileName:String; vLocation:String; vCenterX:Single; vCenterY:Single; vMaxZoom:Single; vDuration:Single; vTransitionType:string);"),
    HostRow<&GetName>("GETNAME", "function GetName() : string;"),
    HostRow<&HasItem>("HASITEM", "function HasItem(itemName : string) : boolean;"),
    HostRow<&SetItemPath>("SETITEMPATH", "procedure SetItemPath(itemID,pathID : string);"),
    HostRow<&SetItemPathNode>("SETITEMPATHNODE", "procedure SetItemPathNode(itemID,pathID : string; nodeID : integer);"),
    HostRow<&SetPath>("SETPATH", "procedure SetPath(pathID : string);"),
    HostRow<&GetItemCurrentPath>("GETITEMCURRENTPATH", "function GetItemCurrentPath(itemID: string) : string;"),
    HostRow<&GetCurrentPath>("GETCURRENTPATH", "function GetCurrentPath() : string;"),
    HostRow<&GetItemCurrentPathNode>("GETITEMCURRENTPATHNODE", "function GetItemCurrentPathNode(itemID: string) : integer;"),
    HostRow<&GetCurrentPathNode>("GETCURRENTPATHNODE", "function GetCurrentPathNode() : integer;"),
    HostRow<&GetCurrentX>("GETCURRENTX", "function GetCurrentX() : single;"),
    HostRow<&GetCurrentY>("GETCURRENTY", "function GetCurrentY() : single;"),
    HostRow<&GetCurrentScreenX>("GETCURRENTSCREENX", "function GetCurrentScreenX() : integer;"),
    HostRow<&GetCurrentScreenY>("GETCURRENTSCREENY", "function GetCurrentScreenY() : integer;"),
    HostRow<&GetCurrentAngle>("GETCURRENTANGLE", "function GetCurrentAngle() : Single;"),
    HostRow<&GetItemCurrentX>("GETITEMCURRENTX", "function GetItemCurrentX(itemID: string) : single;"),
    HostRow<&GetItemCurrentY>("GETITEMCURRENTY", "function GetItemCurrentY(itemID: string) : single;"),
    HostRow<&GetItemCurrentScreenX>("GETITEMCURRENTSCREENX", "function GetItemCurrentScreenX(itemID: string) : integer;"),
    HostRow<&GetItemCurrentScreenY>("GETITEMCURRENTSCREENY", "function GetItemCurrentScreenY(itemID: string) : integer;"),
    HostRow<&GetItemCurrentAngle>("GETITEMCURRENTANGLE", "function GetItemCurrentAngle(itemID: string) : Single;"),
    HostRow<&GetReferenceX>("GETREFERENCEX", "function GetReferenceX() : single;"),
    HostRow<&GetReferenceY>("GETREFERENCEY", "function GetReferenceY() : single;"),
    HostRow<&GetReferenceAngle>("GETREFERENCEANGLE", "function GetReferenceAngle() : Single;"),
    HostRow<&GetItemReferenceX>("GETITEMREFERENCEX", "function GetItemReferenceX(itemID: string) : single;"),
    HostRow<&GetItemReferenceY>("GETITEMREFERENCEY", "function GetItemReferenceY(itemID: string) : single;"),
    HostRow<&GetItemReferenceAngle>("GETITEMREFERENCEANGLE", "function GetItemReferenceAngle(itemID: string) : Single;"),
    HostRow<&SetReferencePoint>("SETREFERENCEPOINT", "procedure SetReferencePoint(x,y:single;angle:Single);"),
    HostRow<&SetItemReferencePoint>("SETITEMREFERENCEPOINT", "procedure SetItemReferencePoint(itemID : string; x,y:single;angle:Single);"),
    HostRow<&SetItemReferencePointToCurrentPoint>("SETITEMREFERENCEPOINTTOCURRENTPOINT", "procedure SetItemReferencePointToCurrentPoint(itemID : string);"),
    HostRow<&SetReferencePointToCurrentPoint>("SETREFERENCEPOINTTOCURRENTPOINT", "procedure SetReferencePointToCurrentPoint();"),
    HostRow<&SetCursor>("SETCURSOR", "procedure SetCursor(vCursorID:Byte);"),
    HostRow<&GetCursor>("GETCURSOR", "function GetCursor():Byte;"),
    HostRow<&SetItemCursor>("SETITEMCURSOR", "procedure SetItemCursor(vItemID:String; vCursorID:Byte);"),
    HostRow<&GetItemCursor>("GETITEMCURSOR", "function GetItemCursor(vItemID:String):Byte;"),
    HostRow<static_cast<std::string (*)(int32_t)>(&GetString)>("GETSTRING", "function GetString(varID : integer) : string;"),
    HostRow<&SetString>("SETSTRING", "procedure SetString(varID : integer; value : string);"),
    HostRow<&GetItemString>("GETITEMSTRING", "function GetItemString(itemId : string; varID : integer) : string;"),
    HostRow<&SetItemString>("SETITEMSTRING", "procedure SetItemString(itemId : string; varID : integer; value : string);"),
    HostRow<&GetValue>("GETVALUE", "function GetValue(varID : integer) : single;"),
    HostRow<&SetValue>("SETVALUE", "procedure SetValue(varID : integer; value : single);"),
    HostRow<&GetItemValue>("GETITEMVALUE", "function GetItemValue(itemId : string; varID : integer) : single;"),
    HostRow<&SetItemValue>("SETITEMVALUE", "procedure SetItemValue(itemId : string; varID : integer; value : single);"),
    HostRow<&GetFriendlyString>("GETFRIENDLYSTRING", "function GetFriendlyString(varName : string) : string;"),
    HostRow<&SetFriendlyString>("SETFRIENDLYSTRING", "procedure SetFriendlyString(varName : string; value : string);"),
    HostRow<&GetItemFriendlyString>("GETITEMFRIENDLYSTRING", "function GetItemFriendlyString(itemID, varName : string) : string;"),
    HostRow<&SetItemFriendlyString>("SETITEMFRIENDLYSTRING", "procedure SetItemFriendlyString(itemID, varName : string; value : string);"),
    HostRow<&GetFriendlyValue>("GETFRIENDLYVALUE", "function GetFriendlyValue(varName : string) : single;"),
    HostRow<&SetFriendlyValue>("SETFRIENDLYVALUE", "procedure SetFriendlyValue(varName : string; value : single);"),
    HostRow<&GetItemFriendlyValue>("GETITEMFRIENDLYVALUE", "function GetItemFriendlyValue(itemID, varName : string) : single;"),
    HostRow<&SetItemFriendlyValue>("SETITEMFRIENDLYVALUE", "procedure SetItemFriendlyValue(itemID, varName : string; value : single);"),
    HostRow<&IsVisible>("ISVISIBLE", "function IsVisible() : boolean;"),
    HostRow<&SetVisible>("SETVISIBLE", "procedure SetVisible(value : boolean);"),
    HostRow<&IsItemVisible>("ISITEMVISIBLE", "function IsItemVisible(itemId : string) : boolean;"),
    HostRow<&SetItemVisible>("SETITEMVISIBLE", "procedure SetItemVisible(itemId : string;value : boolean);"),
    HostRow<&IsActive>("ISACTIVE", "function IsActive() : boolean;"),
    HostRow<&SetActive>("SETACTIVE", "procedure SetActive(value : boolean);"),
    HostRow<&SetActiveVisible>("SETACTIVEVISIBLE", "procedure SetActiveVisible(vValue:Boolean);"),
    HostRow<&IsItemActive>("ISITEMACTIVE", "function IsItemActive(itemId : string) : boolean;"),
    HostRow<&GetItemRole>("GETITEMROLE", "function GetItemRole(itemId : string) : integer;"),
    HostRow<&SetItemActive>("SETITEMACTIVE", "procedure SetItemActive(itemId : string;value : boolean);"),
    HostRow<&SetItemActiveVisible>("SETITEMACTIVEVISIBLE", "procedure SetItemActiveVisible(itemId : string; value : boolean);"),
    HostRow<&SetAlpha>("SETALPHA", "procedure SetAlpha(alpha : single);"),
    HostRow<&GetAlpha>("GETALPHA", "function GetAlpha() : single;"),
    HostRow<&SetItemAlpha>("SETITEMALPHA", "procedure SetItemAlpha(itemID : string;alpha : single);"),
    HostRow<&GetItemAlpha>("GETITEMALPHA", "function GetItemAlpha(itemID : string) : single;"),
    HostRow<&SetXY>("SETXY", "procedure SetXY(x : single; y : single; relative : boolean);"),
    HostRow<&GetX>("GETX", "function GetX(relative : boolean) : single;"),
    HostRow<&GetY>("GETY", "function GetY(relative : boolean) : single;"),
    HostRow<&SetItemXY>("SETITEMXY", "procedure SetItemXY(itemID : string; x : single; y : single; relative : boolean);"),
    HostRow<&GetItemX>("GETITEMX", "function GetItemX(itemID : string; relative : boolean) : single;"),
    HostRow<&GetItemY>("GETITEMY", "function GetItemY(itemID : string; relative : boolean) : single;"),
    HostRow<&SetSize>("SETSIZE", "procedure SetSize(sizeX : single; sizeY : single; relative : boolean);"),
    HostRow<&GetSizeX>("GETSIZEX", "function GetSizeX(relative : boolean) : single;"),
    HostRow<&GetSizeY>("GETSIZEY", "function GetSizeY(relative : boolean) : single;"),
    HostRow<&SetItemSize>("SETITEMSIZE", "procedure SetItemSize(itemID : string; sizeX : single; sizeY : single; relative : boolean);"),
    HostRow<&GetItemSizeX>("GETITEMSIZEX", "function GetItemSizeX(itemID : string; relative : boolean) : single;"),
    HostRow<&GetItemSizeY>("GETITEMSIZEY", "function GetItemSizeY(itemID : string; relative : boolean) : single;"),
    HostRow<&SetAngle>("SETANGLE", "procedure SetAngle(angle : single; relative : boolean);"),
    HostRow<&GetAngle>("GETANGLE", "function GetAngle(relative : boolean) : single;"),
    HostRow<&SetItemAngle>("SETITEMANGLE", "procedure SetItemAngle(itemID : string; angle : single; relative : boolean);"),
    HostRow<&GetItemAngle>("GETITEMANGLE", "function GetItemAngle(itemID : string; relative : boolean) : single;"),
    HostRow<&SetDarkness>("SETDARKNESS", "procedure SetDarkness(darkness : byte);"),
    HostRow<&GetDarkness>("GETDARKNESS", "function GetDarkness : byte;"),
    HostRow<&SetItemDarkness>("SETITEMDARKNESS", "procedure SetItemDarkness(itemID : string; darkness : byte);"),
    HostRow<&GetItemDarkness>("GETITEMDARKNESS", "function GetItemDarkness(itemID : string) : byte;"),
    HostRow<&SetShowHint>("SETSHOWHINT", "procedure SetShowHint(value : boolean);"),
    HostRow<&SetNonInteractiveMode>("SETNONINTERACTIVEMODE", "procedure SetNonInteractiveMode(value : boolean);"),
    HostRow<&GetNonInteractiveMode>("GETNONINTERACTIVEMODE", "function GetNonInteractiveMode() : boolean;"),
    HostRow<&GetHintString>("GETHINTSTRING", "function GetHintString() : string;"),
    HostRow<&SetHintString>("SETHINTSTRING", "procedure SetHintString(value : string);"),
    HostRow<&SetLayer>("SETLAYER", "procedure SetLayer(value : integer);"),
    HostRow<&IsItemHintVisible>("ISITEMHINTVISIBLE", "function IsItemHintVisible(itemId : string) : boolean;"),
    HostRow<&SetItemShowHint>("SETITEMSHOWHINT", "procedure SetItemShowHint(itemId : string;value : boolean);"),
    HostRow<&GetItemHintString>("GETITEMHINTSTRING", "function GetItemHintString(itemId : string) : string;"),
    HostRow<&SetItemHintString>("SETITEMHINTSTRING", "procedure SetItemHintString(itemId : string;value : string);"),
    HostRow<&GetDisplayMask>("GETDISPLAYMASK", "function GetDisplayMask() : integer;"),
    HostRow<&SetDisplayMask>("SETDISPLAYMASK", "procedure SetDisplayMask(value : integer);"),
    HostRow<&GetItemDisplayMask>("GETITEMDISPLAYMASK", "function GetItemDisplayMask(itemId : string) : integer;"),
    HostRow<&SetItemDisplayMask>("SETITEMDISPLAYMASK", "procedure SetItemDisplayMask(itemId : string;value : integer);"),
    HostRow<&GetZOrder>("GETZORDER", "function GetZOrder() : integer;"),
    HostRow<&SetZOrder>("SETZORDER", "procedure SetZOrder(value : integer);"),
    HostRow<&GetItemZOrder>("GETITEMZORDER", "function GetItemZOrder(itemId : string) : integer;"),
    HostRow<&SetItemZOrder>("SETITEMZORDER", "procedure SetItemZOrder(itemId : string;value : integer);"),
    HostRow<&TogglePhotoEvent>("TOGGLEPHOTOEVENT", "procedure TogglePhotoEvent();"),
    HostRow<&ToggleItemPhotoEvent>("TOGGLEITEMPHOTOEVENT", "procedure ToggleItemPhotoEvent(itemId : string);"),
    HostRow<&SetPhotoEvent>("SETPHOTOEVENT", "procedure SetPhotoEvent(value : boolean);"),
    HostRow<&SetItemPhotoEvent>("SETITEMPHOTOEVENT", "procedure SetItemPhotoEvent(itemId : string; value : boolean);"),
    HostRow<&PlayCutscene>("PLAYCUTSCENE", "procedure PlayCutscene(filename : string);"),
    HostRow<&PlayCutsceneWithPos>("PLAYCUTSCENEWITHPOS", "procedure PlayCutsceneWithPos(vFileName:String; vXPos:Single; vYPos:Single);"),
    HostRow<&PlayCutsceneTriggerItem>("PLAYCUTSCENETRIGGERITEM", "procedure PlayCutsceneTriggerItem(filename,ItemIDToTrigger : string);"),
    HostRow<&PlayCutsceneGotoScreenSet>("PLAYCUTSCENEGOTOSCREENSET", "procedure PlayCutsceneGotoScreenSet(vCutsceneFileName:String; vXPos:Single; vYPos:Single; vScreenSetFilePath:String; vLocation:String);"),
    HostRow<&script_api::PlaySoundEffect>("PLAYSOUNDEFFECT", "procedure PlaySoundEffect(vSoundID : string; filename : string; volume : single);"),
    HostRow<&PlayBackgroundMusic>("PLAYBACKGROUNDMUSIC", "procedure PlayBackgroundMusic(filename : string);"),
    HostRow<&StopBackgroundMusic>("STOPBACKGROUNDMUSIC", "procedure StopBackgroundMusic();"),
    HostRow<&StopBackgroundMusicNofade>("STOPBACKGROUNDMUSICNOFADE", "procedure StopBackgroundMusicNofade;"),
    HostRow<&PlayBackgroundMusicNoFade>("PLAYBACKGROUNDMUSICNOFADE", "procedure PlayBackgroundMusicNoFade(filename : string);"),
    HostRow<&GetCurrentMusic>("GETCURRENTMUSIC", "function GetCurrentMusic():string;"),
    HostRow<&script_api::PlayLoopingSoundEffect>("PLAYLOOPINGSOUNDEFFECT", "function PlayLoopingSoundEffect(soundID :string;filename : string; volume : single; fadingInTimeMs : integer) : integer;"),
    HostRow<&StopLoopingSoundEffect>("STOPLOOPINGSOUNDEFFECT", "procedure StopLoopingSoundEffect(soundID : string; fadingOutTimeMs : integer);"),
    HostRow<&PauseLoopingSoundEffect>("PAUSELOOPINGSOUNDEFFECT", "procedure PauseLoopingSoundEffect(soundID : string);"),
    HostRow<&SetLoopingSoundEffectVolume>("SETLOOPINGSOUNDEFFECTVOLUME", "procedure SetLoopingSoundEffectVolume(soundID : string; volume : single);"),
    HostRow<&GetLoopingSoundEffectVolume>("GETLOOPINGSOUNDEFFECTVOLUME", "function GetLoopingSoundEffectVolume(soundID : string) : single;"),
    HostRow<&IsLoopingSoundEffectPlaying>("ISLOOPINGSOUNDEFFECTPLAYING", "function IsLoopingSoundEffectPlaying(soundID : string) : boolean;"),
    HostRow<&ResumeLoopingSoundEffect>("RESUMELOOPINGSOUNDEFFECT", "procedure ResumeLoopingSoundEffect(soundID : string);"),
    HostRow<&PauseSoundEffect>("PAUSESOUNDEFFECT", "procedure PauseSoundEffect(vSoundID : string);"),
    HostRow<&ResumeSoundEffect>("RESUMESOUNDEFFECT", "procedure ResumeSoundEffect(vSoundID : string);"),
    HostRow<&StopSoundEffect>("STOPSOUNDEFFECT", "procedure StopSoundEffect(vSoundID : string);"),
    HostRow<&PlaySoundEvent>("PLAYSOUNDEVENT", "procedure PlaySoundEvent(vEventID : string);"),
    HostRow<&PauseSoundEvent>("PAUSESOUNDEVENT", "procedure PauseSoundEvent(vEventID : string);"),
    HostRow<&ResumeSoundEvent>("RESUMESOUNDEVENT", "procedure ResumeSoundEvent(vEventID : string);"),
    HostRow<&StopSoundEvent>("STOPSOUNDEVENT", "procedure StopSoundEvent(vEventID : string);"),
    HostRow<&StopSoundEventWithFade>("STOPSOUNDEVENTWITHFADE", "procedure StopSoundEventWithFade(vEventID : string);"),
    HostRow<&SetSoundEventVolume>("SETSOUNDEVENTVOLUME", "procedure SetSoundEventVolume(vEventID : string; vVolume : single);"),
    HostRow<&SetSoundEventVolumeWithFade>("SETSOUNDEVENTVOLUMEWITHFADE", "procedure SetSoundEventVolumeWithFade(vEventID : string; vVolume : single; vDuration : single);"),
    HostRow<&AddMeToPlayerInventory>("ADDMETOPLAYERINVENTORY", "procedure AddMeToPlayerInventory();"),
    HostRow<&AddMeToPlayerInventoryFromPos>("ADDMETOPLAYERINVENTORYFROMPOS", "procedure AddMeToPlayerInventoryFromPos(vXPos:Single; vYPos:Single);"),
    HostRow<&AddItemToPlayerInventory>("ADDITEMTOPLAYERINVENTORY", "procedure AddItemToPlayerInventory(itemID : string);"),
    HostRowDeclaredOnly("ADDITEMTOPLAYERINVENTORYWITHPHOTO", "procedure AddItemToPlayerInventoryWithPhoto(itemID : string);"),
    HostRow<&AddItemToPlayerInventoryFromPos>("ADDITEMTOPLAYERINVENTORYFROMPOS", "procedure AddItemToPlayerInventoryFromPos(vItemID:String; vXPos:Single; vYPos:Single);"),
    HostRow<&AddItemToPlayerInventoryNoAnim>("ADDITEMTOPLAYERINVENTORYNOANIM", "procedure AddItemToPlayerInventoryNoAnim(vItemID:String);"),
    HostRowDeclaredOnly("ADDITEMTOPLAYERINVENTORYFROMPOSWITHPHOTO", "procedure AddItemToPlayerInventoryFromPosWithPhoto(vItemID:String; vXPos:Single; vYPos:Single);"),
    HostRow<&RemoveItemFromPlayerInventory>("REMOVEITEMFROMPLAYERINVENTORY", "procedure RemoveItemFromPlayerInventory(itemID : string);"),
    HostRow<&RemoveItemFromPlayerInventoryNoDrop>("REMOVEITEMFROMPLAYERINVENTORYNODROP", "procedure RemoveItemFromPlayerInventoryNoDrop(itemID : string);"),
    HostRow<&IsItemInPlayerInventory>("ISITEMINPLAYERINVENTORY", "function IsItemInPlayerInventory(vInventoryName:string):Boolean;"),
    HostRow<&GetLabelFromID>("GETLABELFROMID", "function GetLabelFromID(vLabelID:string):string;"),
    HostRow<&ShowDialog>("SHOWDIALOG", "procedure ShowDialog(vLabel:String; vAvatarPath:String);"),
    HostRow<&ShowDialogSeries>("SHOWDIALOGSERIES", "procedure ShowDialogSeries(vAvatarPath:String; vLabel1, vLabel2, vLabel3, vLabel4, vLabel5, vLabel6, vLabel7, vLabel8, vLabel9, vLabel10:String);"),
    HostRow<&ShowDialogInfo>("SHOWDIALOGINFO", "procedure ShowDialogInfo(vLabel,vInfoLabel,vAvatarPath : string);"),
    HostRow<&ShowDialogDetailed>("SHOWDIALOGDETAILED", "procedure ShowDialogDetailed(vLabel:String; vAvatarPath:String; vXPos:Single; vYPos:Single; vMaxTextWidth:Single);"),
    HostRow<&ShowDialogSeriesDetailed>("SHOWDIALOGSERIESDETAILED", "procedure ShowDialogSeriesDetailed(vAvatarPath:String; vXPos:Single; vYPos:Single; vMaxTextWidth:Single; vLabel1, vLabel2, vLabel3, vLabel4, vLabel5, vLabel6, vLabel7, vLabel8, vLabel9, vLabel10:String);"),
    HostRow<&ShowInventoryDialog>("SHOWINVENTORYDIALOG", "procedure ShowInventoryDialog(vLabel : string; vAvatarPath : string; vItemToAddID : string);"),
    HostRow<&ShowInventoryDialogInfo>("SHOWINVENTORYDIALOGINFO", "procedure ShowInventoryDialogInfo(vLabel : string; vInfoLabel : string; vAvatarPath : string; vItemToAddID : string);"),
    HostRow<&ShowPersistantDialog>("SHOWPERSISTANTDIALOG", "procedure ShowPersistantDialog(vLabel:String);"),
    HostRow<&HidePersistantDialog>("HIDEPERSISTANTDIALOG", "procedure HidePersistantDialog();"),
    HostRow<&ShowTip>("SHOWTIP", "procedure ShowTip(labelID : string);"),
    HostRow<&LaunchVignette>("LAUNCHVIGNETTE", "procedure LaunchVignette(vignetteName : string; itemIDToTrigger : string);"),
    HostRow<&CloseVignette>("CLOSEVIGNETTE", "procedure CloseVignette(vignetteName:String);"),
    HostRow<&GetVignetteCompleted>("GETVIGNETTECOMPLETED", "function GetVignetteCompleted(vignetteName : string):Boolean;"),
    HostRow<&GetVignetteShowSparkle>("GETVIGNETTESHOWSPARKLE", "function GetVignetteShowSparkle(vignetteName : string):Boolean;"),
    HostRow<&getCurrentLevel>("GETCURRENTLEVEL", "function getCurrentLevel() : integer;"),
    HostRow<&GetMouseX>("GETMOUSEX", "function GetMouseX() : single;"),
    HostRow<&GetMouseY>("GETMOUSEY", "function GetMouseY() : single;"),
    HostRow<&ItemMouseAvoid>("ITEMMOUSEAVOID", "procedure ItemMouseAvoid( itemNameID : string; centerX, centerY, radius : single );"),
    HostRow<&ItemMouseFollow>("ITEMMOUSEFOLLOW", "procedure ItemMouseFollow( itemNameID : string; centerX, centerY, radius : single );"),
    HostRow<&SetItemRole>("SETITEMROLE", "procedure SetItemRole(itemID : string; value : integer);"),
    HostRow<&SetItemLayer>("SETITEMLAYER", "procedure SetItemLayer(itemID : string; value : integer);"),
    HostRow<&Rand>("RAND", "function Rand(min, max : integer) : integer;"),
    HostRow<&PickupTool>("PICKUPTOOL", "procedure PickupTool(itemName : string);"),
    HostRow<&PutdownTool>("PUTDOWNTOOL", "procedure PutdownTool();"),
    HostRow<&CreateEmitter>("CREATEEMITTER", "procedure CreateEmitter(vEmitterID:String; vEmitterType:String; vRenderAboveItem:Boolean; vInheritRotation:Boolean; vInheritScale:Boolean; vInheritAlpha:Boolean; vIndex:Integer);"),
    HostRow<&DeleteEmitter>("DELETEEMITTER", "procedure DeleteEmitter(vEmitterID:String);"),
    HostRow<&StartEmitter>("STARTEMITTER", "procedure StartEmitter(vEmitterID:String);"),
    HostRow<&StopEmitter>("STOPEMITTER", "procedure StopEmitter(vEmitterID:String);"),
    HostRow<&PauseEmitter>("PAUSEEMITTER", "procedure PauseEmitter(vEmitterID:String);"),
    HostRow<&UpdateEmitter>("UPDATEEMITTER", "procedure UpdateEmitter(vEmitterID:String);"),
    HostRow<&DoesEmitterExist>("DOESEMITTEREXIST", "function DoesEmitterExist(vEmitterID:String):Boolean;"),
    HostRow<&SetRenderEmitterAboveItem>("SETRENDEREMITTERABOVEITEM", "procedure SetRenderEmitterAboveItem(vEmitterID:String; vRenderAboveItem:Boolean);"),
    HostRow<&SetEmitterInheritRotation>("SETEMITTERINHERITROTATION", "procedure SetEmitterInheritRotation(vEmitterID:String; vInheritRotation:Boolean);"),
    HostRow<&SetEmitterInheritScale>("SETEMITTERINHERITSCALE", "procedure SetEmitterInheritScale(vEmitterID:String; vInheritScale:Boolean);"),
    HostRow<&SetEmitterInheritAlpha>("SETEMITTERINHERITALPHA", "procedure SetEmitterInheritAlpha(vEmitterID:String; vInheritAlpha:Boolean);"),
    HostRow<&SetGlobalVariableValue>("SETGLOBALVARIABLEVALUE", "procedure SetGlobalVariableValue(varID : integer; value : single);"),
    HostRow<&GetGlobalVariableValue>("GETGLOBALVARIABLEVALUE", "function GetGlobalVariableValue(varID : integer) : single;"),
    HostRow<&SetGlobalVariableString>("SETGLOBALVARIABLESTRING", "procedure SetGlobalVariableString(varID : integer; value : string);"),
    HostRow<&GetGlobalVariableString>("GETGLOBALVARIABLESTRING", "function GetGlobalVariableString(varID : integer): string;"),
    HostRow<&GetGlobalFriendlyValue>("GETGLOBALFRIENDLYVALUE", "function GetGlobalFriendlyValue(varName : string) : single;"),
    HostRow<&SetGlobalFriendlyValue>("SETGLOBALFRIENDLYVALUE", "procedure SetGlobalFriendlyValue(varName : string; value : single);"),
    HostRow<&GetGlobalFriendlyString>("GETGLOBALFRIENDLYSTRING", "function GetGlobalFriendlyString(varName : string) : string;"),
    HostRow<&SetGlobalFriendlyString>("SETGLOBALFRIENDLYSTRING", "procedure SetGlobalFriendlyString(varName : string; value : string);"),
    HostRow<&EnableClipping>("ENABLECLIPPING", "procedure EnableClipping;"),
    HostRow<&DisableClipping>("DISABLECLIPPING", "procedure DisableClipping;"),
    HostRow<&SetClipRectangle>("SETCLIPRECTANGLE", "procedure SetClipRectangle(left,top,width,height : integer);"),
    HostRow<&ShakeScreen>("SHAKESCREEN", "procedure ShakeScreen(intensityRadius, duration : integer);"),
    HostRow<&StopScreenShake>("STOPSCREENSHAKE", "procedure StopScreenShake;"),
    HostRow<&HideUI>("HIDEUI", "procedure HideUI;"),
    HostRow<&ShowUI>("SHOWUI", "procedure ShowUI;"),
    HostRow<&ShowCardButton>("SHOWCARDBUTTON", "procedure ShowCardButton();"),
    HostRow<&AddGlint>("ADDGLINT", "procedure AddGlint(vItemID : string; vGroupID : string);"),
    HostRow<&RemoveGlint>("REMOVEGLINT", "procedure RemoveGlint(vItemID : string; vGroupID : string);"),
    HostRow<&SetGlintActive>("SETGLINTACTIVE", "procedure SetGlintActive(vItemID : string; vGroupID : string; vActive : boolean);"),
    HostRow<&IsGlintActive>("ISGLINTACTIVE", "function IsGlintActive(vItemID : string; vGroupID : string) : boolean;"),
    HostRow<&AddGlintGroup>("ADDGLINTGROUP", "procedure AddGlintGroup(vGroupID : string);"),
    HostRow<&RemoveGlintGroup>("REMOVEGLINTGROUP", "procedure RemoveGlintGroup(vGroupID : string);"),
    HostRow<&SetGlintGroupActive>("SETGLINTGROUPACTIVE", "procedure SetGlintGroupActive(vGroupID : string; vActive : boolean);"),
    HostRow<&IsGlintGroupActive>("ISGLINTGROUPACTIVE", "function IsGlintGroupActive(vGroupID : string) : boolean;"),
    HostRow<&AddPositionGlint>("ADDPOSITIONGLINT", "procedure AddPositionGlint(vItemID : string; vGroupID : string; vX : single; vY : single);"),
    HostRow<&PlayVideo>("PLAYVIDEO", "procedure PlayVideo(vVideoPath:String; vAudioPath:String; vXPos:Single; vYPos:Single; vLoop:Boolean);"),
    HostRow<&PauseVideo>("PAUSEVIDEO", "procedure PauseVideo();"),
    HostRow<&StopVideo>("STOPVIDEO", "procedure StopVideo();"),
    HostRow<&ResumeVideo>("RESUMEVIDEO", "procedure ResumeVideo();"),
    HostRow<&SetMaingroundBackgroundImage>("SETMAINGROUNDBACKGROUNDIMAGE", "procedure SetMaingroundBackgroundImage(vLocation:Integer; vVisualName:String);"),
    HostRow<&launchTitleScreen>("LAUNCHTITLESCREEN", "procedure launchTitleScreen();"),
    HostRow<&SetShowLoadingScreen>("SETSHOWLOADINGSCREEN", "procedure SetShowLoadingScreen(vValue:Boolean);"),
    HostRow<&GetIsBetaBuild>("GETISBETABUILD", "function GetIsBetaBuild():Boolean;"),
    HostRow<&ExitGame>("EXITGAME", "procedure ExitGame();"),
    HostRow<&StartItemWarble>("STARTITEMWARBLE", "procedure StartItemWarble(vItemName:String; vNumXGridPoints:Integer; vNumYGridPoints:Integer; vXAmplitude:Single; vYAmplitude:Single; vXFrequency:Single; vYFrequency:Single; vXWaveLength:Single; vYWaveLength:Single);"),
    HostRow<&StopItemWarble>("STOPITEMWARBLE", "procedure StopItemWarble(vItemName:String);"),
    HostRow<&SetItemWarbleXAnchor>("SETITEMWARBLEXANCHOR", "procedure SetItemWarbleXAnchor(vItemName:String; vAnchor:Integer);"),
    HostRow<&SetItemWarbleYAnchor>("SETITEMWARBLEYANCHOR", "procedure SetItemWarbleYAnchor(vItemName:String; vAnchor:Integer);"),
    HostRow<&SetTaskStepComplete>("SETTASKSTEPCOMPLETE", "procedure SetTaskStepComplete(vTaskLabel:String; vStepLabel:String);"),
    HostRow<&GetNumTaskStepsLeft>("GETNUMTASKSTEPSLEFT", "function GetNumTaskStepsLeft(vTaskLabel:String):Integer;"),
    HostRow<&IsTaskComplete>("ISTASKCOMPLETE", "function IsTaskComplete(vTaskLabel:String):Boolean;"),
    HostRow<&IsTaskStepComplete>("ISTASKSTEPCOMPLETE", "function IsTaskStepComplete(vTaskLabel:String; vStepLabel:String):Boolean;"),
    HostRow<&SetUserDebugValue>("SETUSERDEBUGVALUE", "procedure SetUserDebugValue(vVal : string);"),
    HostRow<static_cast<std::string (*)(const std::string&, const std::string&)>(&CallFunction)>("CALLFUNCTION", "function CallFunction(vFunctionName:String; vFunctionParam:String):String;"),
    HostRow<&SetNodeVisible>("SETNODEVISIBLE", "procedure SetNodeVisible(vNodeName:String; vVisible:Boolean);"),
    HostRow<&GetNodeVisible>("GETNODEVISIBLE", "function GetNodeVisible(vNodeName:String):Boolean;"),
    HostRow<&SetNodePosition>("SETNODEPOSITION", "procedure SetNodePosition(vNodeName:String; vX:Single; vY:Single);"),
    HostRow<&GetNodeXPosition>("GETNODEXPOSITION", "function GetNodeXPosition(vNodeName:String):Single;"),
    HostRow<&GetNodeYPosition>("GETNODEYPOSITION", "function GetNodeYPosition(vNodeName:String):Single;"),
    HostRow<&SetNodeRotation>("SETNODEROTATION", "procedure SetNodeRotation(vNodeName:String; vRotation:Single);"),
    HostRow<&GetNodeRotation>("GETNODEROTATION", "function GetNodeRotation(vNodeName:String):Single;"),
    HostRow<&SetNodeScale>("SETNODESCALE", "procedure SetNodeScale(vNodeName:String; vXScale:Single; vYScale:Single);"),
    HostRow<&GetNodeXScale>("GETNODEXSCALE", "function GetNodeXScale(vNodeName:String):Single;"),
    HostRow<&GetNodeYScale>("GETNODEYSCALE", "function GetNodeYScale(vNodeName:String):Single;"),
    HostRow<&SetNodeCurrentVisual>("SETNODECURRENTVISUAL", "procedure SetNodeCurrentVisual(vNodeName:String; vVisual:String);"),
    HostRow<&GetNodeCurrentVisual>("GETNODECURRENTVISUAL", "function GetNodeCurrentVisual(vNodeName:String):String;"),
    HostRow<&StartAnimation>("STARTANIMATION", "procedure StartAnimation(vAnimationName:String);"),
    HostRow<&StopAnimation>("STOPANIMATION", "procedure StopAnimation(vAnimationName:String);"),
    HostRow<&IsAnimationRunning>("ISANIMATIONRUNNING", "function IsAnimationRunning(vAnimationName:String):Boolean;"),
    HostRow<&SetAchievementComplete>("SETACHIEVEMENTCOMPLETE", "procedure SetAchievementComplete(vAchievement:String);"),
    HostRow<&GetFrameElapsedTime>("GETFRAMEELAPSEDTIME", "function GetFrameElapsedTime():Single;"),
    HostRow<&SetCurrentVisual>("SETCURRENTVISUAL", "procedure SetCurrentVisual(vVisualName:String);"),
    HostRow<&IsCollectorsEdition>("ISCOLLECTORSEDITION", "function IsCollectorsEdition():Boolean;"),
    HostRow<&GetNumberItems>("GETNUMBERITEMS", "function GetNumberItems(vItemName:String):Integer;"),
    HostRow<&SetMusicSequence>("SETMUSICSEQUENCE", "procedure SetMusicSequence(vSequenceID : string);"),
    HostRow<&StopMusicSequence>("STOPMUSICSEQUENCE", "procedure StopMusicSequence();"),
    HostRow<&PauseMusicSequence>("PAUSEMUSICSEQUENCE", "procedure PauseMusicSequence();"),
    HostRow<&ResumeMusicSequence>("RESUMEMUSICSEQUENCE", "procedure ResumeMusicSequence();"),
    HostRow<&IncMusicTrack>("INCMUSICTRACK", "procedure IncMusicTrack();"),
    HostRow<&DecMusicTrack>("DECMUSICTRACK", "procedure DecMusicTrack();"),
    HostRow<&SetMusicTrackID>("SETMUSICTRACKID", "procedure SetMusicTrackID(vTrackID : integer);"),
    HostRow<&SetMusicTrackName>("SETMUSICTRACKNAME", "procedure SetMusicTrackName(vTrackName : string);"),
    HostRow<&IncMusicLayer>("INCMUSICLAYER", "procedure IncMusicLayer();"),
    HostRow<&DecMusicLayer>("DECMUSICLAYER", "procedure DecMusicLayer();"),
    HostRow<&SetMusicLayer>("SETMUSICLAYER", "procedure SetMusicLayer(vLayerID : integer);"),
    HostRow<&SetStarComplete>("SETSTARCOMPLETE", "procedure SetStarComplete(vID:Integer);"),
    HostRow<&GetStarComplete>("GETSTARCOMPLETE", "function GetStarComplete(vID:Integer):Boolean;"),
    HostRow<&PlayCurrentLevelMusic>("PLAYCURRENTLEVELMUSIC", "procedure PlayCurrentLevelMusic();"),
    HostRow<&WindowOpened>("WINDOWOPENED", "procedure WindowOpened();"),
    HostRow<&WindowClosed>("WINDOWCLOSED", "procedure WindowClosed();"),
    HostRow<&GetUserName>("GETUSERNAME", "function GetUserName() : string;"),
    HostRow<&SetIsMainQuestComplete>("SETISMAINQUESTCOMPLETE", "procedure SetIsMainQuestComplete(vValue:Boolean);"),
    HostRow<&GetIsMainQuestComplete>("GETISMAINQUESTCOMPLETE", "function GetIsMainQuestComplete():Boolean;"),
    HostRow<&GetDifficulty>("GETDIFFICULTY", "function GetDifficulty():Integer;"),
    HostRow<&ShowUIBar>("SHOWUIBAR", "procedure ShowUIBar(vAutoHide:Boolean);"),
    HostRow<&HideUIBar>("HIDEUIBAR", "procedure HideUIBar();"),
    HostRow<&SetProgression>("SETPROGRESSION", "procedure SetProgression(vProgression:Integer);"),
};
// Catches a row lost or added by accident: whoever changes the table on purpose changes this
// number too. The count takes in the two declared-only rows, so 272 rows have a handler. Only the
// number is checked, not the content of a row. The dispatch name must be the prototype's name in
// upper case, without any C++ namespace: script_api::PlaySoundEffect is "PLAYSOUNDEFFECT". An
// overloaded function needs a static_cast to one signature, as GetString and CallFunction have,
// because a template argument cannot choose between overloads by itself.
static_assert(std::size(kHostFunctions) == 274);


}  // namespace

// The one access point to the table, so that declaring, registering and dispatching work from the
// same rows. A new host function needs only its row in the array and the include that declares it;
// the three uses below pick it up without a change. The reference is const and stays good until
// the program's static objects are destroyed, so callers may keep it, or pointers to the rows it
// finds, for as long as scripts run.
const THostFunctionTable& GameHostFunctions() {
  // Built on the first call and not at program start; C++ guarantees that this happens once, even
  // if several threads arrive together. The table stores a span and pointers into kHostFunctions
  // instead of copies, which works because the array has static storage. Moving the rows into a
  // local or a growing container would leave the index pointing at dead memory. Rows without a
  // handler stay in the span but not in the name index, so
  // Find("ADDITEMTOPLAYERINVENTORYWITHPHOTO") gives null although the compiler knows the function.
  static const THostFunctionTable table(kHostFunctions);
  return table;
}

namespace {
// Fills the declarations of the shared unit. It is not called directly here but handed over inside
// kGameUnit, and it must depend on nothing that varies from one script to the next, since its
// outcome is shared between compiles. A declaration that should hold for a single script or level
// therefore does not belong in it.
bool DeclareGameUnit(TScPascalCompiler* Sender) {
  // The compile-time half of the standard library; its run-time half is RegisterStandardLibrary_R
  // in RegisterFunctions. The two calls belong together: with only this one, scripts could name
  // library functions that the executer has not been given.
  RegisterStandardLibrary_C(Sender);
  // Adds all 274 prototypes, those of the two declared-only rows included, which is why scripts
  // using them still compile. The prototype fixes the number and order of the arguments that the
  // handler later reads by position. Names sharing a type count one by one: ShowDialogSeries has
  // vAvatarPath and ten labels, so its arguments run from 0 to 10. The kinds must match the C++
  // side as well: GotoScreenSetWithZoom takes two strings, four singles and a string and returns
  // nothing, which gives the signature "vssffffs".
  GameHostFunctions().Declare(Sender);
  // Success is reported whatever happened above: Declare returns nothing, and a prototype that
  // cannot be read is simply left out. So true does not prove that every row was declared. After
  // editing a prototype, compile a script that calls the function; a mistake in the text would
  // first show there, as an unknown name.
  return true;
}
// The table never changes while the program runs: the compiler declares it once
// and shares the records with every compile.
const TScSharedUnit kGameUnit{&DeclareGameUnit};
}  // namespace

// Answers the compiler's request for a unit by name. The result tells whether the unit was
// supplied: false for a name not handled here, otherwise whatever UseSharedDeclarations reports.
// The standard library and the game functions come as one unit, so a script cannot get one without
// the other through this hook.
bool ScriptOnUses(TScPascalCompiler* Sender, const std::string& Name) {
  // The comparison is exact and case-sensitive: "SYSTEM" passes, while "System" or an empty name
  // is turned down before the compiler is touched. A further host unit would need its own test
  // ahead of this return.
  if (Name != "SYSTEM") return false;
  // Goes through the shared unit instead of calling DeclareGameUnit directly, which would parse
  // all the prototypes again for each script compiled. kGameUnit is a namespace-scope constant, so
  // it is still there for later compiles; a local object in its place would not be.
  return Sender->UseSharedDeclarations(kGameUnit);
}

// The run-time counterpart of DeclareGameUnit: it makes the same two sources, library and table,
// known to an executer. The names go only into the executer passed in, so each one that is to load
// game scripts needs this call before it loads them. The table itself is shared, and running this
// for another executer does not build it again.
void RegisterFunctions(TScExec* Exec) {
  // Must stay paired with RegisterStandardLibrary_C. A library function that is declared but not
  // registered would let a script compile, and the trouble would only appear later, when the
  // compiled script is loaded.
  RegisterStandardLibrary_R(Exec);
  // Registers fewer names than were declared: the two rows without a handler are passed over. A
  // script calling AddItemToPlayerInventoryWithPhoto therefore gets through the compiler and is
  // stopped at loading, not in the middle of play. Giving such a row a handler through HostRow is
  // enough to make it loadable; nothing has to change here.
  GameHostFunctions().Register(Exec);
}

// Entry point for a host call from a running script. Take a script that calls ShakeScreen(10,
// 500): Name is "SHAKESCREEN" and Params holds two cells. The table finds the row, the adapter
// reads integer 10 from position 0 and 500 from position 1, and then ShakeScreen(10, 500) runs as
// an ordinary C++ call. As it is a procedure, nothing is written to Res. For a function such as
// IsGlintActive the answer goes into Res after the C++ function has returned, true being stored as
// 255.
void PROCESS_FUNCTION(const std::string& Name, const std::vector<TScVariant*>& Params, TScVariant* Res) {
  // Exceptions are not caught here. With an empty Params, ShakeScreen would end in
  // std::out_of_range with "argument 1 missing" before the C++ function is entered, and the
  // exception passes on to the caller of the hook. A name without a registered row returns quietly
  // and leaves Res as it was, so the script goes on with whatever the cell held. Dispatch keeps
  // the state of a call in a local object and only reads the table, so a handler that leads to
  // another host call does not disturb the outer one.
  GameHostFunctions().Dispatch(Name, Params, Res);
}

// Connects the script host to this API by filling in four global hooks. It must run before any
// script is compiled, loaded or run, because until then the hooks do not lead here. The order of
// the four assignments does not matter, as none of them calls anything: the function table is
// built later, on its first use. Calling this again just stores the same pointers, but it would
// also replace any other hook set in the meantime.
void InstallScriptApi() {
  // Used while compiling. Without it the request for the "SYSTEM" unit would not reach
  // ScriptOnUses, and scripts would have no declarations of the game functions to compile against.
  ScriptHostHooks.OnUses = ScriptOnUses;
  // Used when an executer is prepared. It has to be set together with OnUses: one hook decides
  // which functions a script may name, the other which of them can be linked, and both draw on the
  // same table.
  ScriptHostHooks.RegisterFunctions = RegisterFunctions;
  // Set directly to the C++ function instead of going through the table, which has no row for it.
  // It serves the host's own code and does not give scripts a function to call.
  ScriptHostHooks.ItemName = GetItemName;
  // This hook is a separate global of the host bridge, not a member of ScriptHostHooks, so
  // resetting that structure alone would leave it in place. It must be set before the first script
  // runs: declared and registered names only get a script compiled and loaded, while a call made
  // by name comes to the handlers through PROCESS_FUNCTION.
  ScHostCallHook = PROCESS_FUNCTION;
}
