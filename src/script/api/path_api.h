#pragma once
// Script API: an item's path and pose (which path and step it is on, where it stands,
// its reference point and clip rectangle), the mouse position, items that shy away from
// or creep towards the mouse, and the move of the view between two locations of the
// current screen set. Scripts and game code call them alike.
//
// Functions without an item argument act on the current item (the item of the running
// event). An item argument is resolved by name without regard to case, the last match
// winning. A missing item changes nothing and reads a neutral value: -1 or -1.0 for the
// pose, reference and path-node getters, the empty string for path names.
//
// Units: positions are fractions of the 1024 x 768 design screen; the current angle is
// held in radians and read in degrees; reference angles are degrees throughout. The
// screen-coordinate getters round to the nearest design unit, halves to the even one.
#include <cstdint>
#include <string>

// Puts the item at the start of its path named pathID (step 0, time 0, the path-start
// event raised on the world's next update, the step's animation from its first frame).
void SetItemPath(const std::string& itemID, const std::string& pathID);
// SetItemPath, then moves the item to step nodeID of its current path (the path it was
// on when pathID names none). A node outside that path's steps is ignored: the item
// stays where SetItemPath put it.
void SetItemPathNode(const std::string& itemID, const std::string& pathID, int32_t nodeID);
// SetItemPath for the current item.
void SetPath(const std::string& pathID);
std::string GetItemCurrentPath(const std::string& itemID);
std::string GetCurrentPath();
int32_t GetItemCurrentPathNode(const std::string& itemID);
int32_t GetCurrentPathNode();

float GetCurrentX();
float GetCurrentY();
int32_t GetCurrentScreenX();
int32_t GetCurrentScreenY();
float GetCurrentAngle();
float GetItemCurrentX(const std::string& itemID);
float GetItemCurrentY(const std::string& itemID);
int32_t GetItemCurrentScreenX(const std::string& itemID);
int32_t GetItemCurrentScreenY(const std::string& itemID);
float GetItemCurrentAngle(const std::string& itemID);

float GetReferenceX();
float GetReferenceY();
float GetReferenceAngle();
float GetItemReferenceX(const std::string& itemID);
float GetItemReferenceY(const std::string& itemID);
float GetItemReferenceAngle(const std::string& itemID);
void SetReferencePoint(float x, float y, float angle);
void SetItemReferencePoint(const std::string& itemID, float x, float y, float angle);
// The reference pose becomes the item's current position and angle.
void SetItemReferencePointToCurrentPoint(const std::string& itemID);
void SetReferencePointToCurrentPoint();

void EnableClipping();
void DisableClipping();
// The clip rectangle in design units; it applies only while clipping is enabled.
void SetClipRectangle(int32_t left, int32_t top, int32_t width, int32_t height);

// The mouse position as fractions of the design screen (0..1).
float GetMouseX();
float GetMouseY();

// Called once per frame by a script: while the mouse lies closer than radius to the
// item's reference point (in 0..1 units of both axes), the reference point moves 0.01
// away from the mouse, or towards it. centerX and centerY are not used. With the mouse
// exactly on the reference point there is no direction, and nothing moves.
void ItemMouseAvoid(const std::string& itemNameID, float centerX, float centerY, float radius);
void ItemMouseFollow(const std::string& itemNameID, float centerX, float centerY, float radius);

// Starts a move of the view to the location locationID, unless a move runs already.
// transitionType (trimmed, any case) is LEFT, RIGHT, UP, DOWN, FADE or ZOOM (a fade with
// the graphics adapter work-around on); any other text moves to the left.
// transitionFrontScreen names a location whose foreground passes between the two.
// speedFactor is the move's length in seconds; at 0 or less the move ends in the next
// scene frame. transType names the ease exactly; another text keeps the previous ease.
void MoveToLocation(const std::string& locationID, const std::string& transitionType,
                    const std::string& transitionFrontScreen, float speedFactor, const std::string& transType);
